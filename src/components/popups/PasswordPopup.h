#pragma once

#include "components/popups/PromptCard.h"

class TextInput;

// The common build and behaviour of the prompts that guard an action by a typed password: an optional text
// group, the masked input, the confirm button (disabled at alpha 0.5 until the input holds exactly the
// expected value) and the cancel button. The expected value is read anew at every comparison and never
// kept, and no typed text is ever logged. There is no limit of attempts and no message on a mismatch.
class PasswordPopup : public PromptCard
{
    Q_OBJECT
public:
    explicit PasswordPopup(QWidget *parent = nullptr);

    TextInput *passwordInput() const { return m_password; }
    Button *doitButton() const { return m_doit; }
    Button *cancelButton() const { return m_cancel; }

    // Whether `typed` is the expected value now.
    virtual bool accepts(const QString &typed) const = 0;

    // On every change of the input: enables the confirm button on a match, disables it otherwise.
    void passwordCheck();
    // Confirm: closes, then runs the guarded action (only while the input still matches).
    void doitHandler();
    // Cancel: closes; nothing else.
    void cancelHandler();

    // The rule of the guards on a configured password: an unreadable stored secret accepts nothing,
    // otherwise the text must equal it exactly (case-sensitive, untrimmed).
    static bool matchesConfigured(const QString &stored, const QString &typed);

protected:
    void build() override;

    // The parts that differ between the prompts.
    virtual bool hasTextGroup() const { return true; }
    virtual QString headlineText() const = 0;
    virtual QString sublineText() const = 0;
    virtual QString promptText() const = 0;
    virtual QString confirmText() const = 0;
    virtual QString confirmStyleName() const { return QStringLiteral("button-delete"); }
    virtual QString cancelText() const;
    // The guarded action, run after the prompt has closed.
    virtual void confirmed() = 0;

private:
    TextInput *m_password = nullptr;
    Button *m_doit = nullptr;
    Button *m_cancel = nullptr;
};
