/*
 * Shows a warning with one button: build sets the texts and connects the button to okHandler,
 * which closes the prompt.
 */
#include "components/popups/NoEditPopup.h"

#include "Model.h"
#include "kit/Button.h"

NoEditPopup::NoEditPopup(QWidget *parent) : PromptCard(parent) {}

void NoEditPopup::build()
{
    const Model &m = Model::getInstance();
    // Gives assistive tools the same text as the visible headline.
    setAccessibleName(m.text(QStringLiteral("warning")) + QStringLiteral(":"));
    addTextGroup(m.text(QStringLiteral("warning")) + QStringLiteral(":"),
                 m.text(QStringLiteral("noEditWarning")));
    m_ok = addButton(m.text(QStringLiteral("ok")));
    connect(m_ok, &Button::triggered, this, &NoEditPopup::okHandler);
}

void NoEditPopup::okHandler()
{
    close();
}
