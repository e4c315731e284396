/*
 * Wraps a QLineEdit in a control that paints its own background and prompt and leaves text, cursor
 * and editing to the editor child. An edit passes through the LengthLimit validator and the
 * editor's textChanged before it leaves as changed; setText() trims first and then takes the same
 * route. Setters store a value and refresh what depends on it: applyEditorLook() for colours and
 * font, updateInputHints() for input methods, updateGeometry() for layouts. The event filter turns
 * the editor's focus events into the control's own signals. The constructor has to create the
 * editor before calling these helpers, because they use it without a null check.
 */
#include "kit/TextInput.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QValidator>

namespace {

// Tells input methods which label the soft keyboard's return key shows.
class LineEditor : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    Qt::EnterKeyType enterKeyType = Qt::EnterKeyDefault;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query == Qt::ImEnterKeyType)
            return int(enterKeyType);
        return QLineEdit::inputMethodQuery(query);
    }
};

// Keeps the text within the limit by dropping what was just inserted before the cursor (QLineEdit's own
// maximum length would cut a surrogate pair in half).
class LengthLimit : public QValidator
{
public:
    using QValidator::QValidator;
    // Kept in step with m_maxChars by setMaxChars(); 0 or less lets text of any length through.
    int maxChars = 0;

    // Trims by editing input and pos in place, which QLineEdit then takes over as its text and
    // cursor. The result is Acceptable in each case, because QLineEdit emits returnPressed, and so
    // enter, only for acceptable input.
    State validate(QString &input, int &pos) const override
    {
        if (maxChars <= 0 || input.size() <= maxChars)
            return Acceptable;
        const int excess = int(input.size()) - maxChars;
        // Start of the span to drop, which ends at the cursor. With a limit of 5, "abcXYde" and
        // the cursor at 5, the excess is 2 and start is 3: "XY" goes, "abcde" stays and the cursor
        // moves to 3.
        int start = pos - excess;
        if (start >= 0) {
            // When start falls between the halves of a surrogate pair, the whole pair goes,
            // leaving the text one unit under the limit.
            if (start > 0 && start < input.size() && input.at(start).isLowSurrogate() &&
                input.at(start - 1).isHighSurrogate())
                --start;
            input.remove(start, pos - start);
            pos = start;
        } else {
            // Fewer units lie before the cursor than must go, so the end is cut instead. With a
            // limit of 3, "abcdefgh" and the cursor at 2, start is -3: "abc" stays and so does the
            // cursor.
            int keep = maxChars;
            if (keep > 0 && input.at(keep - 1).isHighSurrogate())
                --keep;
            input.truncate(keep);
            pos = qMin(pos, int(input.size()));
        }
        return Acceptable;
    }
};

QString limited(const QString &text, int maxChars)
{
    if (maxChars <= 0 || text.size() <= maxChars)
        return text;
    // If the last unit kept would be the first half of a surrogate pair, it goes too: "ab" plus
    // one emoji is 4 units, and a limit of 3 gives "ab".
    int keep = maxChars;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

Qt::EnterKeyType enterKeyFor(TextInput::ReturnKeyLabel label)
{
    switch (label) {
    case TextInput::ReturnKeyLabel::Done:
        return Qt::EnterKeyDone;
    case TextInput::ReturnKeyLabel::Go:
        return Qt::EnterKeyGo;
    case TextInput::ReturnKeyLabel::Next:
        return Qt::EnterKeyNext;
    case TextInput::ReturnKeyLabel::Search:
        return Qt::EnterKeySearch;
    case TextInput::ReturnKeyLabel::Default:
        break;
    }
    return Qt::EnterKeyDefault;
}

// Replaces the colour's own alpha rather than multiplying it, clamped to the 0 to 1 range that
// setAlphaF accepts.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(qBound(0.0, a, 1.0)));
    return c;
}

} // namespace

TextInput::TextInput(QWidget *parent) : KitBase<QWidget>(parent)
{
    const qreal s = Kit::scale();
    m_padTop = m_padBottom = 8 * s;
    m_padLeft = m_padRight = 10 * s;
    m_gap = 8 * s;

    auto *editor = new LineEditor(this);
    m_editor = editor;
    m_editor->setFrame(false);
    m_editor->setAutoFillBackground(false);
    // The editor's own maximum has to stay above maxChars so that the validator sees the overflow
    // first; setMaxChars() keeps it so.
    m_editor->setMaxLength(32767);
    auto *limit = new LengthLimit(m_editor);
    m_editor->setValidator(limit);
    m_editor->installEventFilter(this);
    // Focus given to the control lands on the editor, so the code here asks the editor, not the
    // control, whether it has focus.
    setFocusProxy(m_editor);
    setFocusPolicy(m_editor->focusPolicy());
    connect(m_editor, &QLineEdit::textChanged, this, &TextInput::onTextChanged);
    connect(m_editor, &QLineEdit::returnPressed, this, &TextInput::enter);
    // The keyboard can appear or vanish without a focus change, so its visibility is followed here
    // as well as in eventFilter().
    connect(QGuiApplication::inputMethod(), &QInputMethod::visibleChanged, this,
            [this] { updateKeyboardState(m_editor->hasFocus()); });
    updateInputHints();
    applyEditorLook();
}

TextInput::~TextInput() = default;

// ---- text ------------------------------------------------------------------------------------------------

QString TextInput::text() const
{
    return m_editor->text();
}

void TextInput::setText(const QString &text)
{
    // Trimming before the comparison means an overlong text that trims to the current one changes
    // nothing. That matters because QLineEdit::setText() moves the cursor to the end and clears
    // the undo history.
    const QString t = limited(text, m_maxChars);
    if (t == m_editor->text())
        return;
    m_editor->setText(t);
}

void TextInput::onTextChanged(const QString &text)
{
    // The editor can report a text equal to the last one recorded, for instance when the limit
    // drops what was just typed; changed stays silent then.
    if (text == m_lastText)
        return;
    m_lastText = text;
    update();
    emit changed();
}

void TextInput::setPrompt(const QString &prompt)
{
    m_prompt = prompt;
    if (m_accessibleName.isEmpty())
        m_editor->setAccessibleName(prompt);
    update();
}

void TextInput::setAccessibleName(const QString &name)
{
    m_accessibleName = name;
    QWidget::setAccessibleName(name);
    // Clearing the name hands the editor back to the prompt.
    m_editor->setAccessibleName(name.isEmpty() ? m_prompt : name);
}

bool TextInput::displayAsPassword() const
{
    return m_editor->echoMode() != QLineEdit::Normal;
}

void TextInput::setDisplayAsPassword(bool masked)
{
    // The echo mode has to be set first, since updateInputHints() reads it back through
    // displayAsPassword().
    m_editor->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    updateInputHints();
}

void TextInput::setReturnKeyLabel(ReturnKeyLabel label)
{
    m_returnKeyLabel = label;
    // The cast holds because the constructor creates the editor as a LineEditor. A focused editor
    // also needs the update below, or the input method may keep the old label.
    static_cast<LineEditor *>(m_editor)->enterKeyType = enterKeyFor(label);
    if (m_editor->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnterKeyType);
}

void TextInput::setAutoCapitalize(AutoCapitalize mode)
{
    m_autoCapitalize = mode;
    updateInputHints();
}

void TextInput::updateInputHints()
{
    // Built from nothing each time, so hints from an earlier mode do not linger. Masking wins over
    // capitalisation, and Words and Sentences add no hint.
    Qt::InputMethodHints hints = Qt::ImhNone;
    if (displayAsPassword())
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    else if (m_autoCapitalize == AutoCapitalize::None)
        hints |= Qt::ImhNoAutoUppercase;
    else if (m_autoCapitalize == AutoCapitalize::All)
        hints |= Qt::ImhUppercaseOnly;
    m_editor->setInputMethodHints(hints);
}

void TextInput::setMaxChars(int maxChars)
{
    m_maxChars = qMax(0, maxChars);
    // Relies on the validator still being the LengthLimit from the constructor; installing another
    // one through editor() would break this cast.
    static_cast<LengthLimit *>(const_cast<QValidator *>(m_editor->validator()))->maxChars = m_maxChars;
    // The two extra units leave room for a surrogate pair past the limit: 40000 gives 40002, while
    // small limits keep 32767.
    m_editor->setMaxLength(qMax(32767, m_maxChars + 2));
    // Trims text already present to the new limit.
    setText(text());
}

bool TextInput::isEditable() const
{
    return !m_editor->isReadOnly();
}

void TextInput::setEditable(bool editable)
{
    m_editor->setReadOnly(!editable);
}

// ---- focus -----------------------------------------------------------------------------------------------

bool TextInput::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_editor) {
        if (e->type() == QEvent::FocusIn) {
            // The look comes first so that slots connected to focusIn find the focused formats
            // applied. The keyboard signals nest inside the focus ones: activation after focusIn,
            // deactivation before focusOut.
            applyEditorLook();
            emit focusIn();
            updateKeyboardState(true);
        } else if (e->type() == QEvent::FocusOut) {
            applyEditorLook();
            updateKeyboardState(false);
            emit focusOut();
        }
    }
    return KitBase<QWidget>::eventFilter(watched, e);
}

void TextInput::updateKeyboardState(bool focused)
{
    // Passing false on focus loss reports the keyboard as gone even if it stays up for another
    // input. Only a change of state emits a signal.
    const bool shown = focused && QGuiApplication::inputMethod()->isVisible();
    if (shown == m_keyboardShown)
        return;
    m_keyboardShown = shown;
    if (shown)
        emit softKeyboardActivate();
    else
        emit softKeyboardDeactivate();
}

void TextInput::mousePressEvent(QMouseEvent *e)
{
    // A touch on the padding focuses the editor as well.
    if (isEnabled())
        m_editor->setFocus(Qt::MouseFocusReason);
    // Accepted even when disabled, so the press does not travel on to the parent.
    e->accept();
}

// ---- look ------------------------------------------------------------------------------------------------

void TextInput::setBackgroundSkin(const Skin &skin)
{
    m_skin = skin;
    update();
}

void TextInput::setBackgroundFocusedSkin(const Skin &skin)
{
    m_focusedSkin = skin;
    update();
}

void TextInput::setBackgroundDisabledSkin(const Skin &skin)
{
    m_disabledSkin = skin;
    update();
}

// A disabled control without a disabled skin uses the background skin even if a focused one is
// set, as the focused skin requires an enabled control.
Skin TextInput::currentBackgroundSkin() const
{
    if (!isEnabled() && m_disabledSkin)
        return *m_disabledSkin;
    if (isEnabled() && m_editor->hasFocus() && m_focusedSkin)
        return *m_focusedSkin;
    if (m_skin)
        return *m_skin;
    return Skin::color(0xFFFFFF);
}

void TextInput::setTextFormat(const TextFormat &format)
{
    m_format = format;
    applyEditorLook();
}

void TextInput::setDisabledTextFormat(const TextFormat &format)
{
    m_disabledFormat = format;
    applyEditorLook();
}

void TextInput::setPromptFormat(const TextFormat &format)
{
    m_promptFormat = format;
    update();
}

void TextInput::setDisabledPromptFormat(const TextFormat &format)
{
    m_disabledPromptFormat = format;
    update();
}

void TextInput::setFocusedTextFormat(const TextFormat &format)
{
    m_focusedFormat = format;
    applyEditorLook();
}

void TextInput::setFocusedPromptFormat(const TextFormat &format)
{
    m_focusedPromptFormat = format;
    update();
}

TextFormat TextInput::currentTextFormat() const
{
    if (!isEnabled() && m_disabledFormat)
        return *m_disabledFormat;
    if (isEnabled() && m_focusedFormat && m_editor->hasFocus())
        return *m_focusedFormat;
    if (m_format)
        return *m_format;
    TextFormat f(QString(), 18 * Kit::scale(), 0x222222);
    if (!isEnabled())
        f.color = 0x8A8A8A;
    return f;
}

TextFormat TextInput::currentPromptFormat() const
{
    if (!isEnabled() && m_disabledPromptFormat)
        return *m_disabledPromptFormat;
    if (isEnabled() && m_focusedPromptFormat && m_editor->hasFocus())
        return *m_focusedPromptFormat;
    if (m_promptFormat)
        return *m_promptFormat;
    // Without a prompt format the prompt borrows family, size and weight from the current text
    // format and changes just the colour.
    TextFormat f = currentTextFormat();
    f.color = isEnabled() ? 0x999999 : 0xBBBBBB;
    return f;
}

void TextInput::applyEditorLook()
{
    const TextFormat f = currentTextFormat();
    const qreal alpha = Kit::effectiveAlpha(this);
    // Remembered so that paintEvent() can tell when the effective alpha has moved on.
    m_appliedAlpha = alpha;
    // Without a disabled format of its own a disabled input shows its text faded.
    const qreal textAlpha = (!isEnabled() && !m_disabledFormat && m_format) ? alpha * 0.5 : alpha;
    QPalette pal = m_editor->palette();
    // The format already reflects the state, so each colour group gets the same values. The
    // transparent base lets the skin and prompt painted beneath the editor show through.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Text, withAlpha(f.qcolor(), textAlpha));
        pal.setColor(g, QPalette::Base, Qt::transparent);
        pal.setColor(g, QPalette::Window, Qt::transparent);
    }
    m_editor->setPalette(pal);
    m_editor->setFont(f.font());
    updateGeometry();
    layoutEditor();
    update();
}

void TextInput::styleChanged()
{
    applyEditorLook();
}

void TextInput::changeEvent(QEvent *e)
{
    KitBase<QWidget>::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        applyEditorLook();
}

void TextInput::setPadding(qreal all)
{
    setPaddings(all, all, all, all);
}

void TextInput::setPaddings(qreal top, qreal right, qreal bottom, qreal left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    updateGeometry();
    layoutEditor();
    update();
}

void TextInput::setPaddingTop(qreal v)
{
    setPaddings(v, m_padRight, m_padBottom, m_padLeft);
}
void TextInput::setPaddingRight(qreal v)
{
    setPaddings(m_padTop, v, m_padBottom, m_padLeft);
}
void TextInput::setPaddingBottom(qreal v)
{
    setPaddings(m_padTop, m_padRight, v, m_padLeft);
}
void TextInput::setPaddingLeft(qreal v)
{
    setPaddings(m_padTop, m_padRight, m_padBottom, v);
}

void TextInput::setMinWidth(qreal w)
{
    m_minWidth = w;
    updateGeometry();
}

void TextInput::setMinHeight(qreal h)
{
    m_minHeight = h;
    updateGeometry();
}

void TextInput::setMinTouchWidth(qreal w)
{
    m_minTouchWidth = w;
    updateGeometry();
}

void TextInput::setMinTouchHeight(qreal h)
{
    m_minTouchHeight = h;
    updateGeometry();
}

QSize TextInput::sizeHint() const
{
    const QSize e = m_editor->sizeHint();
    const qreal w = m_padLeft + m_padRight + e.width();
    const qreal h = m_padTop + m_padBottom + e.height();
    return QSize(qCeil(qMax(w, qMax(m_minWidth, m_minTouchWidth))),
                 qCeil(qMax(h, qMax(m_minHeight, m_minTouchHeight))));
}

// The width leaves out the configured minimums, so a layout may shrink the control below them; the
// height respects them.
QSize TextInput::minimumSizeHint() const
{
    const QSize e = m_editor->minimumSizeHint();
    return QSize(qCeil(m_padLeft + m_padRight + e.width()),
                 qCeil(qMax(m_padTop + m_padBottom + e.height(), qMax(m_minHeight, m_minTouchHeight))));
}

void TextInput::layoutEditor()
{
    // Clamped at zero for a control smaller than its paddings: width 15 with 10 on each side gives
    // 0, not -5.
    const QRectF r(m_padLeft, m_padTop, qMax(0.0, width() - m_padLeft - m_padRight),
                   qMax(0.0, height() - m_padTop - m_padBottom));
    m_editor->setGeometry(r.toRect());
}

void TextInput::resizeEvent(QResizeEvent *e)
{
    KitBase<QWidget>::resizeEvent(e);
    layoutEditor();
}

void TextInput::paintEvent(QPaintEvent *)
{
    const qreal alpha = Kit::effectiveAlpha(this);
    // Adding 1 keeps qFuzzyCompare meaningful near zero. applyEditorLook() schedules another paint
    // but also records the new alpha, so repainting stops once the alpha settles.
    if (!qFuzzyCompare(alpha + 1.0, m_appliedAlpha + 1.0)) {
        // A fading ancestor: the editor's text follows on the next frame.
        applyEditorLook();
    }
    QPainter p(this);
    // One skin of any kind turns this look off; a state left without a skin then gets the plain
    // white of currentBackgroundSkin().
    if (!m_skin && !m_focusedSkin && !m_disabledSkin) {
        // Fallback look: a white field with a thin border that turns blue with the focus.
        p.setOpacity(alpha);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor border = !isEnabled()           ? QColor(0xD0D0D0)
                              : m_editor->hasFocus() ? QColor(0x3A7BD5)
                                                     : QColor(0xB0B0B0);
        p.setPen(QPen(border, qMax(1.0, Kit::scale())));
        p.setBrush(isEnabled() ? QColor(0xFFFFFF) : QColor(0xF4F4F4));
        // The half-pixel inset puts a one-pixel pen on whole pixels and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4 * Kit::scale(), 4 * Kit::scale());
        p.setOpacity(1.0);
    } else {
        Kit::drawSkin(p, rect(), currentBackgroundSkin(), alpha);
    }
    if (m_editor->text().isEmpty() && !m_prompt.isEmpty()) {
        const TextFormat f = currentPromptFormat();
        p.setOpacity(alpha);
        p.setFont(f.font());
        p.setPen(f.qcolor());
        // QLineEdit keeps a small horizontal margin before its text; the prompt starts where typed text does.
        const QRectF r = QRectF(m_editor->geometry()).adjusted(2, 0, -2, 0);
        const QFontMetricsF fm(p.font());
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(m_prompt, Qt::ElideRight, r.width()));
    }
}
