/*
 * Runs a password prompt whose confirm button works only after the typed text is accepted. build
 * assembles it from the subclass's virtual texts and connects the signals; each change of the
 * input makes passwordCheck ask accepts and switch the button, and doitHandler asks accepts once
 * more before it closes the prompt and calls confirmed.
 */
#include "components/popups/PasswordPopup.h"

#include "Model.h"
#include "kit/Button.h"
#include "kit/TextInput.h"

namespace {
constexpr qreal DISABLED_ALPHA = 0.5;
}

PasswordPopup::PasswordPopup(QWidget *parent) : PromptCard(parent) {}

bool PasswordPopup::matchesConfigured(const QString &stored, const QString &typed)
{
    // With abc stored, Abc fails the second test whatever passwordMatches says.
    return Model::passwordMatches(stored, typed) && typed == stored;
}

QString PasswordPopup::cancelText() const
{
    return Model::getInstance().text(QStringLiteral("cancel"));
}

void PasswordPopup::build()
{
    if (hasTextGroup()) {
        addTextGroup(headlineText(), sublineText());
        setAccessibleName(headlineText());
    } else {
        setAccessibleName(promptText());
    }
    m_password = new TextInput(this);
    m_password->setDisplayAsPassword(true);
    m_password->setPrompt(promptText());
    m_password->setAccessibleName(promptText());
    addRow(m_password);

    m_doit = addButton(confirmText(), confirmStyleName());
    // passwordCheck runs on a change of the input, so even an empty expected value needs an edit
    // first.
    m_doit->setEnabled(false);
    Kit::setAlpha(m_doit, DISABLED_ALPHA);
    m_cancel = addButton(cancelText());

    connect(m_password, &TextInput::changed, this, &PasswordPopup::passwordCheck);
    connect(m_doit, &Button::triggered, this, &PasswordPopup::doitHandler);
    connect(m_cancel, &Button::triggered, this, &PasswordPopup::cancelHandler);
}

void PasswordPopup::passwordCheck()
{
    if (!m_password || !m_doit)
        return;
    if (accepts(m_password->text())) {
        Kit::setAlpha(m_doit, 1.0);
        m_doit->setEnabled(true);
    } else if (m_doit->isEnabled()) {
        Kit::setAlpha(m_doit, DISABLED_ALPHA);
        m_doit->setEnabled(false);
    }
}

void PasswordPopup::doitHandler()
{
    if (isClosed() || !m_doit || !m_doit->isEnabled())
        return;
    // The expected value may have changed since the last keystroke.
    if (!accepts(m_password->text())) {
        // Disables the button again, as the text no longer matches.
        passwordCheck();
        return;
    }
    close();
    confirmed();
}

void PasswordPopup::cancelHandler()
{
    close();
}
