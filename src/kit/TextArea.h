#pragma once

#include "kit/Kit.h"
#include "kit/TextFormat.h"
#include "kit/TextInput.h"
#include "kit/Texture.h"

#include <optional>

class QPlainTextEdit;

// A multi-line text input: a QPlainTextEdit drawn over the kit's own skin, with the same prompt, skins,
// formats, limits and signals as TextInput (see there; `maxChars` counts UTF-16 code units, line breaks
// included).
//
// The return key: with the Default label it starts a new line; with any other label it emits `enter` instead
// (the soft keyboard shows that label) and Shift+Return starts a new line.
class TextArea : public KitBase<QWidget>
{
    Q_OBJECT
public:
    using ReturnKeyLabel = TextInput::ReturnKeyLabel;
    using AutoCapitalize = TextInput::AutoCapitalize;

    explicit TextArea(QWidget *parent = nullptr);
    ~TextArea() override;

    QString styleLookupKey() const override { return QStringLiteral("TextArea"); }

    QString text() const;
    void setText(const QString &text);
    QString prompt() const { return m_prompt; }
    void setPrompt(const QString &prompt);
    ReturnKeyLabel returnKeyLabel() const { return m_returnKeyLabel; }
    void setReturnKeyLabel(ReturnKeyLabel label);
    AutoCapitalize autoCapitalize() const { return m_autoCapitalize; }
    void setAutoCapitalize(AutoCapitalize mode);
    // 0: no limit.
    int maxChars() const { return m_maxChars; }
    void setMaxChars(int maxChars);
    bool isEditable() const;
    void setEditable(bool editable);
    // Names the control and its editor for assistive tools (the prompt serves until a name is set).
    void setAccessibleName(const QString &name);

    // Skins: the focused and disabled states fall back to the background skin.
    void setBackgroundSkin(const Skin &skin);
    void setBackgroundFocusedSkin(const Skin &skin);
    void setBackgroundDisabledSkin(const Skin &skin);
    Skin currentBackgroundSkin() const;

    void setTextFormat(const TextFormat &format);
    void setDisabledTextFormat(const TextFormat &format);
    void setPromptFormat(const TextFormat &format);
    void setDisabledPromptFormat(const TextFormat &format);
    // Used while the control has the focus (a focused skin may need other text colours); without them the
    // normal formats stay.
    void setFocusedTextFormat(const TextFormat &format);
    void setFocusedPromptFormat(const TextFormat &format);
    TextFormat currentTextFormat() const;
    TextFormat currentPromptFormat() const;

    void setPadding(qreal all);
    void setPaddings(qreal top, qreal right, qreal bottom, qreal left);
    void setPaddingTop(qreal v);
    void setPaddingRight(qreal v);
    void setPaddingBottom(qreal v);
    void setPaddingLeft(qreal v);
    qreal paddingTop() const { return m_padTop; }
    qreal paddingRight() const { return m_padRight; }
    qreal paddingBottom() const { return m_padBottom; }
    qreal paddingLeft() const { return m_padLeft; }
    // Space between the text and an icon beside it (inputs show no icon yet; kept for stylings).
    void setGap(qreal gap) { m_gap = gap; }
    qreal gap() const { return m_gap; }
    // The size hint is at least the minimum size and, since an input takes touches only on its rectangle,
    // at least the minimum touch size.
    void setMinWidth(qreal w);
    void setMinHeight(qreal h);
    void setMinTouchWidth(qreal w);
    void setMinTouchHeight(qreal h);

    QPlainTextEdit *editor() const { return m_editor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed();
    void enter();
    void focusIn();
    void focusOut();
    // The platform's soft keyboard came up for, or went away from, this input while it has the focus.
    void softKeyboardActivate();
    void softKeyboardDeactivate();

protected:
    void styleChanged() override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void applyEditorLook();
    void layoutEditor();
    void onTextChanged();
    void onContentsChange(int position, int removed, int added);
    void updateInputHints();
    void updateKeyboardState(bool focused);

    QPlainTextEdit *m_editor = nullptr;
    QString m_prompt;
    QString m_lastText;
    QString m_accessibleName;
    ReturnKeyLabel m_returnKeyLabel = ReturnKeyLabel::Default;
    AutoCapitalize m_autoCapitalize = AutoCapitalize::Sentences;
    int m_maxChars = 0;
    bool m_keyboardShown = false;
    bool m_limiting = false;
    int m_lastInsertEnd = -1;

    std::optional<Skin> m_skin, m_focusedSkin, m_disabledSkin;
    std::optional<TextFormat> m_format, m_disabledFormat, m_promptFormat, m_disabledPromptFormat;
    std::optional<TextFormat> m_focusedFormat, m_focusedPromptFormat;
    qreal m_padTop = 0, m_padRight = 0, m_padBottom = 0, m_padLeft = 0;
    qreal m_gap = 0;
    qreal m_minWidth = 0, m_minHeight = 0, m_minTouchWidth = 0, m_minTouchHeight = 0;
    qreal m_appliedAlpha = -1;
};
