#pragma once

#include "kit/Kit.h"
#include "kit/TextFormat.h"
#include "kit/Texture.h"

#include <QVariant>
#include <optional>
#include <utility>

class QPainter;

// What TextInput and TextArea have in common around the Qt editor they wrap: the prompt, the skins and text
// formats per state, paddings and minimum (touch) sizes, the return-key label and capitalisation passed to
// input methods, the focus, soft-keyboard and change signals. A subclass creates its editor, hands it to
// attachEditor() and supplies what differs between a line and a block of text (text access, the length
// limit, the editor's size, where the prompt goes).
class TextEditorBase : public KitBase<QWidget>
{
    Q_OBJECT
public:
    enum class ReturnKeyLabel
    {
        Default,
        Done,
        Go,
        Next,
        Search
    };
    Q_ENUM(ReturnKeyLabel)
    enum class AutoCapitalize
    {
        None,
        Words,
        Sentences,
        All
    };
    Q_ENUM(AutoCapitalize)

    ~TextEditorBase() override;

    QString prompt() const { return m_prompt; }
    void setPrompt(const QString &prompt);
    ReturnKeyLabel returnKeyLabel() const { return m_returnKeyLabel; }
    void setReturnKeyLabel(ReturnKeyLabel label);
    AutoCapitalize autoCapitalize() const { return m_autoCapitalize; }
    void setAutoCapitalize(AutoCapitalize mode);
    // 0: no limit.
    int maxChars() const { return m_maxChars; }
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // `text` cut to `maxChars` UTF-16 code units (0: no limit), keeping the beginning and never half a
    // surrogate pair.
    static QString limited(const QString &text, int maxChars);
    // What to drop of `text`, which is longer than `maxChars` (> 0), to bring it within the limit: the excess
    // just before `end` (where the text just inserted ends) or, where less than the excess was inserted
    // there, all beyond the limit; never half a surrogate pair. Returns [first, second).
    static std::pair<int, int> overflowSpan(const QString &text, int maxChars, int end);

signals:
    void changed();
    void enter();
    void focusIn();
    void focusOut();
    // The platform's soft keyboard came up for, or went away from, this input while it has the focus.
    void softKeyboardActivate();
    void softKeyboardDeactivate();

protected:
    explicit TextEditorBase(QWidget *parent = nullptr);

    // Takes `editor` (a child of this control) as the one that edits: it gets the focus for this control,
    // and its focus changes and the soft keyboard are followed. Call once, from the subclass constructor.
    void attachEditor(QWidget *editor);
    // Records the editor's text after a change and emits `changed` when it differs from the last one.
    void noteTextChanged(const QString &text);
    void updateInputHints();
    void applyEditorLook();

    // What differs between the editors.
    virtual bool isEditorEmpty() const = 0;
    // Input methods ask the editor for the return key's type; the subclass hands it on.
    virtual void setEditorEnterKeyType(Qt::EnterKeyType type) = 0;
    virtual Qt::InputMethodHints inputHints() const;
    virtual void applyEditorPalette(const QPalette &palette);
    // The editor's share of the size hints (without paddings and minimums).
    virtual QSizeF editorSizeHint() const = 0;
    virtual QSizeF editorMinimumSizeHint() const = 0;
    // Draws the prompt; the painter has the prompt's font, colour and opacity.
    virtual void drawPrompt(QPainter &p) = 0;

    void styleChanged() override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

    int m_maxChars = 0;

private:
    void layoutEditor();
    void updateKeyboardState(bool focused);

    QWidget *m_editorWidget = nullptr;
    QString m_prompt;
    QString m_lastText;
    QString m_accessibleName;
    ReturnKeyLabel m_returnKeyLabel = ReturnKeyLabel::Default;
    AutoCapitalize m_autoCapitalize = AutoCapitalize::Sentences;
    bool m_keyboardShown = false;

    std::optional<Skin> m_skin, m_focusedSkin, m_disabledSkin;
    std::optional<TextFormat> m_format, m_disabledFormat, m_promptFormat, m_disabledPromptFormat;
    std::optional<TextFormat> m_focusedFormat, m_focusedPromptFormat;
    qreal m_padTop = 0, m_padRight = 0, m_padBottom = 0, m_padLeft = 0;
    qreal m_gap = 0;
    qreal m_minWidth = 0, m_minHeight = 0, m_minTouchWidth = 0, m_minTouchHeight = 0;
    qreal m_appliedAlpha = -1;
};

// A Qt editor class that tells input methods which label the soft keyboard's return key shows.
template<class Editor>
class ReturnKeyEditor : public Editor
{
public:
    using Editor::Editor;
    Qt::EnterKeyType enterKeyType = Qt::EnterKeyDefault;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query == Qt::ImEnterKeyType)
            return int(enterKeyType);
        return Editor::inputMethodQuery(query);
    }
};
