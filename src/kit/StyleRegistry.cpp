/*
 * Keeps styling functions per control class and picks those that run for a control. style() looks
 * up the class entry, runs the styling of each registered name in the order given, and falls back
 * to the class default only when no name matched. The registry in use is a plain global pointer
 * that is not owned here, so whoever sets it must keep the object alive or set another.
 */
#include "kit/StyleRegistry.h"

namespace {
StyleRegistry *g_current = nullptr;
}

const StyleRegistry::Styler *StyleRegistry::Entry::find(const QString &name) const
{
    for (const auto &p : named)
        if (p.first == name)
            return &p.second;
    return nullptr;
}

void StyleRegistry::setDefault(const QString &classKey, Styler fn) { m_entries[classKey].defaultStyler = std::move(fn); }

void StyleRegistry::add(const QString &classKey, const QString &styleName, Styler fn)
{
    Entry &e = m_entries[classKey];
    for (auto &p : e.named)
        if (p.first == styleName) {
            p.second = std::move(fn);
            return;
        }
    e.named.append({styleName, std::move(fn)});
}

bool StyleRegistry::hasName(const QString &classKey, const QString &styleName) const
{
    // constFind leaves the table unchanged, whereas operator[] would insert an empty entry for an
    // unknown class.
    auto it = m_entries.constFind(classKey);
    return it != m_entries.constEnd() && it->find(styleName);
}

bool StyleRegistry::hasDefault(const QString &classKey) const
{
    auto it = m_entries.constFind(classKey);
    return it != m_entries.constEnd() && bool(it->defaultStyler);
}

const StyleRegistry::Entry *StyleRegistry::entry(const QString &classKey) const
{
    auto it = m_entries.constFind(classKey);
    return it == m_entries.constEnd() ? nullptr : &*it;
}

bool StyleRegistry::style(QWidget *control, const QString &classKey, const QStringList &names) const
{
    const Entry *e = entry(classKey);
    if (!e)
        return false;
    bool ranNamed = false;
    for (const QString &name : names)
        if (const Styler *fn = e->find(name)) {
            // Counts even if the stored function is empty, so registering an empty styling for a
            // name suppresses the class default.
            ranNamed = true;
            if (*fn)
                (*fn)(control);
        }
    if (ranNamed)
        return true;
    if (e->defaultStyler) {
        e->defaultStyler(control);
        return true;
    }
    return false;
}

StyleRegistry *StyleRegistry::current() { return g_current; }
void StyleRegistry::setCurrent(StyleRegistry *registry) { g_current = registry; }
