#pragma once

#include "kit/TextEditorBase.h"

class QLineEdit;

// A single-line text input: a QLineEdit (which gives the accessible editable-text role) drawn over the kit's
// own skin, with its own prompt (shown while the text is empty) and text formats per state.
//
// `changed` fires on every change of the text: each keystroke, paste or cut, and setText() with a different
// text. `enter` fires when Return or Enter is pressed; the return-key label is passed to input methods (soft
// keyboards) and has no effect on a desktop keyboard. `maxChars` counts UTF-16 code units (QString::size())
// and never cuts a surrogate pair in half: what does not fit of a typed or pasted text is dropped, and
// setText() keeps the beginning. setFocus() and clearFocus() reach the editor (it is the focus proxy).
class TextInput : public TextEditorBase
{
    Q_OBJECT
public:
    explicit TextInput(QWidget *parent = nullptr);
    ~TextInput() override;

    QString styleLookupKey() const override { return QStringLiteral("TextInput"); }

    QString text() const;
    void setText(const QString &text);
    bool displayAsPassword() const;
    void setDisplayAsPassword(bool masked);
    // 0: no limit.
    void setMaxChars(int maxChars);
    bool isEditable() const;
    void setEditable(bool editable);

    QLineEdit *editor() const { return m_editor; }

protected:
    bool isEditorEmpty() const override;
    void setEditorEnterKeyType(Qt::EnterKeyType type) override;
    Qt::InputMethodHints inputHints() const override;
    QSizeF editorSizeHint() const override;
    QSizeF editorMinimumSizeHint() const override;
    void drawPrompt(QPainter &p) override;

private:
    QLineEdit *m_editor = nullptr;
};
