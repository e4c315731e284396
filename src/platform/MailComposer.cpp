/*
 * Answers with the composer last set, or else with one desktop composer that is built when first
 * needed and then kept.
 */
#include "platform/MailComposer.h"

#include "platform/XdgEmailComposer.h"

namespace {
MailComposer *g_override = nullptr;
} // namespace

MailComposer::~MailComposer() = default;

MailComposer &MailComposer::instance()
{
    if (g_override)
        return *g_override;
    static XdgEmailComposer desktop;
    return desktop;
}

void MailComposer::setInstance(MailComposer *composer)
{
    g_override = composer;
}
