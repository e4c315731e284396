#pragma once

#include "kit/TextEditorBase.h"

class QPlainTextEdit;

// A multi-line text input: a QPlainTextEdit drawn over the kit's own skin, with the same prompt, skins,
// formats, limits and signals as TextInput (see there; `maxChars` counts UTF-16 code units, line breaks
// included).
//
// The return key: with the Default label it starts a new line; with any other label it emits `enter` instead
// (the soft keyboard shows that label) and Shift+Return starts a new line.
class TextArea : public TextEditorBase
{
    Q_OBJECT
public:
    explicit TextArea(QWidget *parent = nullptr);
    ~TextArea() override;

    QString styleLookupKey() const override { return QStringLiteral("TextArea"); }

    QString text() const;
    void setText(const QString &text);
    // 0: no limit.
    void setMaxChars(int maxChars);
    bool isEditable() const;
    void setEditable(bool editable);

    QPlainTextEdit *editor() const { return m_editor; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool isEditorEmpty() const override;
    void setEditorEnterKeyType(Qt::EnterKeyType type) override;
    void applyEditorPalette(const QPalette &palette) override;
    QSizeF editorSizeHint() const override;
    QSizeF editorMinimumSizeHint() const override;
    void drawPrompt(QPainter &p) override;

private:
    void onTextChanged();
    void onContentsChange(int position, int removed, int added);

    QPlainTextEdit *m_editor = nullptr;
    bool m_limiting = false;
    int m_lastInsertEnd = -1;
};
