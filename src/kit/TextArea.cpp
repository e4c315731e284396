/*
 * Builds a multi-line input from a frameless, transparent QPlainTextEdit child and a background,
 * border and prompt that the outer widget paints itself. The editor holds the text; its change
 * signals run through onContentsChange and onTextChanged, which enforce the limit and emit
 * `changed` when the text differs from m_lastText. Focus and Return reach the outer widget through
 * an event filter on the editor. Setters store optional skins and formats, the current...()
 * getters choose among them by enabled and focus state, and applyEditorLook pushes text colour,
 * font and geometry into the editor.
 */
#include "kit/TextArea.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Tells input methods which label the soft keyboard's return key shows.
class PlainEditor : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;
    // Written by setReturnKeyLabel and read back when the input method asks through
    // inputMethodQuery.
    Qt::EnterKeyType enterKeyType = Qt::EnterKeyDefault;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query == Qt::ImEnterKeyType)
            return int(enterKeyType);
        // Cursor position, surrounding text and the other queries still need QPlainTextEdit's own
        // answers.
        return QPlainTextEdit::inputMethodQuery(query);
    }
};

// Cuts text to maxChars UTF-16 units; zero or less means no limit. If the last unit kept would be
// the first half of a surrogate pair, the cut moves back by one: with a limit of 5 and a pair at
// indexes 4 and 5, 4 units remain.
QString limited(const QString &text, int maxChars)
{
    if (maxChars <= 0 || text.size() <= maxChars)
        return text;
    int keep = maxChars;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

Qt::EnterKeyType enterKeyFor(TextArea::ReturnKeyLabel label)
{
    switch (label) {
    case TextArea::ReturnKeyLabel::Done:
        return Qt::EnterKeyDone;
    case TextArea::ReturnKeyLabel::Go:
        return Qt::EnterKeyGo;
    case TextArea::ReturnKeyLabel::Next:
        return Qt::EnterKeyNext;
    case TextArea::ReturnKeyLabel::Search:
        return Qt::EnterKeySearch;
    case TextArea::ReturnKeyLabel::Default:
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

// Creates the editor before anything else touches it, since the hints and the look applied at the
// end both work on m_editor. Paddings and gap are multiplied by the kit scale once, here: at a
// scale of 2 the padding is 16 above and below and 20 at the sides.
TextArea::TextArea(QWidget *parent) : KitBase<QWidget>(parent)
{
    const qreal s = Kit::scale();
    m_padTop = m_padBottom = 8 * s;
    m_padLeft = m_padRight = 10 * s;
    m_gap = 8 * s;

    auto *editor = new PlainEditor(this);
    m_editor = editor;
    // Frame and fills are switched off so that the skin and prompt painted by the outer widget
    // show through the editor.
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setAutoFillBackground(false);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->document()->setDocumentMargin(0);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setTabChangesFocus(true);
    m_editor->installEventFilter(this);
    // Focus requested for this widget lands on the editor, which is why the code asks m_editor for
    // hasFocus.
    setFocusProxy(m_editor);
    setFocusPolicy(m_editor->focusPolicy());
    // The document reports contentsChange before the editor reports textChanged, so
    // m_lastInsertEnd is up to date when onTextChanged reads it.
    connect(m_editor->document(), &QTextDocument::contentsChange, this, &TextArea::onContentsChange);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &TextArea::onTextChanged);
    // The keyboard can come up or go away without a focus change, so its visibility is followed as
    // well.
    connect(QGuiApplication::inputMethod(), &QInputMethod::visibleChanged, this,
            [this] { updateKeyboardState(m_editor->hasFocus()); });
    updateInputHints();
    applyEditorLook();
}

TextArea::~TextArea() = default;

// ---- text ------------------------------------------------------------------------------------------------

QString TextArea::text() const
{
    return m_editor->toPlainText();
}

// Trims first, so that onTextChanged finds nothing to cut. Equal text returns early, which keeps
// the cursor and the undo history. Otherwise setPlainText leads to onTextChanged, so handlers of
// `changed` run before the cursor moves to the end.
void TextArea::setText(const QString &text)
{
    const QString t = limited(text, m_maxChars);
    if (t == m_editor->toPlainText())
        return;
    m_editor->setPlainText(t);
    m_editor->moveCursor(QTextCursor::End);
}

// Remembers where the latest edit ended, for the cut in onTextChanged. Three characters typed at
// position 4 give 7; a pure deletion gives its own position.
void TextArea::onContentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    m_lastInsertEnd = position + added;
}

// Enforces the limit after the edit has been made, then reports it. textChanged can also fire for
// formatting alone, so text equal to m_lastText goes no further.
void TextArea::onTextChanged()
{
    if (m_limiting)
        return;
    QString text = m_editor->toPlainText();
    if (m_maxChars > 0 && text.size() > m_maxChars) {
        // Drop what does not fit of the text just inserted (before the cursor), never half a surrogate pair.
        const int excess = int(text.size()) - m_maxChars;
        // With a limit of 10, a text of 12 and an insert ending at 7, the excess is 2 and units 5
        // and 6 go, leaving what follows the insert intact. The bound keeps the recorded end a
        // valid position.
        const int end = qBound(0, m_lastInsertEnd, int(text.size()));
        int start = end - excess;
        int stop = end;
        // The excess reaches back past the start of the text, so the tail is cut instead: with a
        // limit of 10, a length of 12 and an end of 1, units 10 and 11 go.
        if (start < 0) {
            start = m_maxChars;
            stop = int(text.size());
            if (start > 0 && text.at(start - 1).isHighSurrogate())
                --start;
        } else if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate()) {
            // The cut would begin between the halves of a pair; taking the first half too leaves
            // the text one unit under the limit.
            --start;
        }
        // Removing text fires textChanged again from inside this call. The flag makes the nested
        // call return, so the edit yields a single `changed`, sent with the trimmed text.
        m_limiting = true;
        QTextCursor c(m_editor->document());
        c.setPosition(start);
        c.setPosition(stop, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        // After the removal c stands where the cut was made, so typing goes on from there.
        m_editor->setTextCursor(c);
        m_limiting = false;
        text = m_editor->toPlainText();
    }
    if (text == m_lastText)
        return;
    m_lastText = text;
    // The prompt appears or disappears as the text becomes empty or not.
    update();
    emit changed();
}

void TextArea::setPrompt(const QString &prompt)
{
    m_prompt = prompt;
    if (m_accessibleName.isEmpty())
        m_editor->setAccessibleName(prompt);
    update();
}

// QWidget's method of this name is not virtual, so a call through a QWidget pointer names the
// outer widget alone. An empty name gives the editor its prompt as name again.
void TextArea::setAccessibleName(const QString &name)
{
    m_accessibleName = name;
    QWidget::setAccessibleName(name);
    m_editor->setAccessibleName(name.isEmpty() ? m_prompt : name);
}

// The cast holds because the constructor creates m_editor as a PlainEditor. The key type is stored
// before the input method is told to ask again; without focus no update is needed, as input
// methods query the focused object.
void TextArea::setReturnKeyLabel(ReturnKeyLabel label)
{
    m_returnKeyLabel = label;
    static_cast<PlainEditor *>(m_editor)->enterKeyType = enterKeyFor(label);
    if (m_editor->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnterKeyType);
}

void TextArea::setAutoCapitalize(AutoCapitalize mode)
{
    m_autoCapitalize = mode;
    updateInputHints();
}

// Builds the hints anew, so those of the former mode do not linger. Modes other than None and All
// add no hint.
void TextArea::updateInputHints()
{
    Qt::InputMethodHints hints = Qt::ImhNone;
    if (m_autoCapitalize == AutoCapitalize::None)
        hints |= Qt::ImhNoAutoUppercase;
    else if (m_autoCapitalize == AutoCapitalize::All)
        hints |= Qt::ImhUppercaseOnly;
    m_editor->setInputMethodHints(hints);
}

// Negative limits become 0. Passing the text through setText applies the new limit at once: text
// that fits compares equal and stays untouched, longer text loses its tail and `changed` fires.
void TextArea::setMaxChars(int maxChars)
{
    m_maxChars = qMax(0, maxChars);
    setText(text());
}

bool TextArea::isEditable() const
{
    return !m_editor->isReadOnly();
}

void TextArea::setEditable(bool editable)
{
    m_editor->setReadOnly(!editable);
}

// ---- focus -----------------------------------------------------------------------------------------------

bool TextArea::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_editor) {
        if (e->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(e);
            const bool isReturn = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            // Returning true swallows the key before the editor can break the line, so
            // Shift+Return has to insert the break by hand. That insert still passes through
            // onTextChanged and its limit.
            if (isReturn && m_returnKeyLabel != ReturnKeyLabel::Default) {
                if (ke->modifiers() & Qt::ShiftModifier) {
                    // An edit through a text cursor ignores the read-only flag, so it is tested
                    // here.
                    if (!m_editor->isReadOnly())
                        m_editor->textCursor().insertText(QStringLiteral("\n"));
                } else {
                    emit enter();
                }
                return true;
            }
        } else if (e->type() == QEvent::FocusIn) {
            // Focus can select another format, so the look is refreshed before listeners hear of
            // the change. The signals nest: focusIn precedes softKeyboardActivate, and
            // softKeyboardDeactivate precedes focusOut.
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

// Runs on focus changes and on keyboard visibility changes, whichever comes first; comparing with
// m_keyboardShown leaves one signal per actual change. A keyboard that is up while another input
// has the focus counts as not shown.
void TextArea::updateKeyboardState(bool focused)
{
    const bool shown = focused && QGuiApplication::inputMethod()->isVisible();
    if (shown == m_keyboardShown)
        return;
    m_keyboardShown = shown;
    if (shown)
        emit softKeyboardActivate();
    else
        emit softKeyboardDeactivate();
}

void TextArea::mousePressEvent(QMouseEvent *e)
{
    // A touch on the padding focuses the editor as well.
    if (isEnabled())
        m_editor->setFocus(Qt::MouseFocusReason);
    // Accepting the press keeps it from going on to the parent widget.
    e->accept();
}

// ---- look ------------------------------------------------------------------------------------------------

void TextArea::setBackgroundSkin(const Skin &skin)
{
    m_skin = skin;
    update();
}

void TextArea::setBackgroundFocusedSkin(const Skin &skin)
{
    m_focusedSkin = skin;
    update();
}

void TextArea::setBackgroundDisabledSkin(const Skin &skin)
{
    m_disabledSkin = skin;
    update();
}

// While painting, plain white is reached when just a focused or disabled skin is set and that
// state does not hold; with no skin set, paintEvent draws its own field instead.
Skin TextArea::currentBackgroundSkin() const
{
    if (!isEnabled() && m_disabledSkin)
        return *m_disabledSkin;
    if (isEnabled() && m_editor->hasFocus() && m_focusedSkin)
        return *m_focusedSkin;
    if (m_skin)
        return *m_skin;
    return Skin::color(0xFFFFFF);
}

// Text colour and font live in the editor, so text formats have to be applied to it. Prompt
// formats need just a repaint, because paintEvent reads them.
void TextArea::setTextFormat(const TextFormat &format)
{
    m_format = format;
    applyEditorLook();
}

void TextArea::setDisabledTextFormat(const TextFormat &format)
{
    m_disabledFormat = format;
    applyEditorLook();
}

void TextArea::setPromptFormat(const TextFormat &format)
{
    m_promptFormat = format;
    update();
}

void TextArea::setDisabledPromptFormat(const TextFormat &format)
{
    m_disabledPromptFormat = format;
    update();
}

void TextArea::setFocusedTextFormat(const TextFormat &format)
{
    m_focusedFormat = format;
    applyEditorLook();
}

void TextArea::setFocusedPromptFormat(const TextFormat &format)
{
    m_focusedPromptFormat = format;
    update();
}

// A disabled input without a disabled format keeps m_format, which applyEditorLook then fades; the
// built-in format switches to a grey of its own instead.
TextFormat TextArea::currentTextFormat() const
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

// Without a prompt format the prompt borrows the font of the current text format and changes the
// colour alone, so it keeps the size of typed text.
TextFormat TextArea::currentPromptFormat() const
{
    if (!isEnabled() && m_disabledPromptFormat)
        return *m_disabledPromptFormat;
    if (isEnabled() && m_focusedPromptFormat && m_editor->hasFocus())
        return *m_focusedPromptFormat;
    if (m_promptFormat)
        return *m_promptFormat;
    TextFormat f = currentTextFormat();
    f.color = isEnabled() ? 0x999999 : 0xBBBBBB;
    return f;
}

// Has to run after a change to whatever the text's look depends on: formats, enabled state, focus
// or inherited opacity. updateGeometry is needed because the size hints are measured with the
// editor's font.
void TextArea::applyEditorLook()
{
    const TextFormat f = currentTextFormat();
    const qreal alpha = Kit::effectiveAlpha(this);
    m_appliedAlpha = alpha;
    // Without a disabled format of its own a disabled input shows its text faded.
    const qreal textAlpha = (!isEnabled() && !m_disabledFormat && m_format) ? alpha * 0.5 : alpha;
    QPalette pal = m_editor->palette();
    // The three groups get the same colours, so an inactive window or a disabled editor does not
    // bring in palette colours of its own.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Text, withAlpha(f.qcolor(), textAlpha));
        pal.setColor(g, QPalette::Base, Qt::transparent);
        pal.setColor(g, QPalette::Window, Qt::transparent);
    }
    m_editor->setPalette(pal);
    m_editor->viewport()->setPalette(pal);
    m_editor->setFont(f.font());
    updateGeometry();
    layoutEditor();
    update();
}

void TextArea::styleChanged()
{
    applyEditorLook();
}

void TextArea::changeEvent(QEvent *e)
{
    KitBase<QWidget>::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        applyEditorLook();
}

void TextArea::setPadding(qreal all)
{
    setPaddings(all, all, all, all);
}

// The other padding setters come through here, so size hints, editor geometry and painting stay in
// step.
void TextArea::setPaddings(qreal top, qreal right, qreal bottom, qreal left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    updateGeometry();
    layoutEditor();
    update();
}

void TextArea::setPaddingTop(qreal v)
{
    setPaddings(v, m_padRight, m_padBottom, m_padLeft);
}
void TextArea::setPaddingRight(qreal v)
{
    setPaddings(m_padTop, v, m_padBottom, m_padLeft);
}
void TextArea::setPaddingBottom(qreal v)
{
    setPaddings(m_padTop, m_padRight, v, m_padLeft);
}
void TextArea::setPaddingLeft(qreal v)
{
    setPaddings(m_padTop, m_padRight, m_padBottom, v);
}

void TextArea::setMinWidth(qreal w)
{
    m_minWidth = w;
    updateGeometry();
}

void TextArea::setMinHeight(qreal h)
{
    m_minHeight = h;
    updateGeometry();
}

void TextArea::setMinTouchWidth(qreal w)
{
    m_minTouchWidth = w;
    updateGeometry();
}

void TextArea::setMinTouchHeight(qreal h)
{
    m_minTouchHeight = h;
    updateGeometry();
}

QSize TextArea::sizeHint() const
{
    // Room for a few lines by default; fields give text areas their own height.
    const QFontMetricsF fm(m_editor->font());
    const qreal w = m_padLeft + m_padRight + fm.averageCharWidth() * 24;
    const qreal h = m_padTop + m_padBottom + fm.lineSpacing() * 4;
    return QSize(qCeil(qMax(w, qMax(m_minWidth, m_minTouchWidth))),
                 qCeil(qMax(h, qMax(m_minHeight, m_minTouchHeight))));
}

// Room for four average characters and one line. The minimum heights count here, the minimum
// widths do not.
QSize TextArea::minimumSizeHint() const
{
    const QFontMetricsF fm(m_editor->font());
    return QSize(qCeil(m_padLeft + m_padRight + fm.averageCharWidth() * 4),
                 qCeil(qMax(m_padTop + m_padBottom + fm.lineSpacing(), qMax(m_minHeight, m_minTouchHeight))));
}

// Paddings wider than the widget give an empty rectangle rather than a negative one: a width of 15
// with 10 on both sides yields 0.
void TextArea::layoutEditor()
{
    const QRectF r(m_padLeft, m_padTop, qMax(0.0, width() - m_padLeft - m_padRight),
                   qMax(0.0, height() - m_padTop - m_padBottom));
    m_editor->setGeometry(r.toRect());
}

void TextArea::resizeEvent(QResizeEvent *e)
{
    KitBase<QWidget>::resizeEvent(e);
    layoutEditor();
}

void TextArea::paintEvent(QPaintEvent *)
{
    const qreal alpha = Kit::effectiveAlpha(this);
    // Adding 1 keeps qFuzzyCompare, a relative test, usable near 0. applyEditorLook stores the new
    // alpha, so the repaint it requests finds both equal and the painting does not loop.
    if (!qFuzzyCompare(alpha + 1.0, m_appliedAlpha + 1.0)) {
        // A fading ancestor: the editor's text follows on the next frame.
        applyEditorLook();
    }
    QPainter p(this);
    // A single skin, whatever its state, turns the built-in look off for the other states too.
    if (!m_skin && !m_focusedSkin && !m_disabledSkin) {
        // Fallback look: a white field with a thin border that turns blue with the focus.
        p.setOpacity(alpha);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor border = !isEnabled()           ? QColor(0xD0D0D0)
                              : m_editor->hasFocus() ? QColor(0x3A7BD5)
                                                     : QColor(0xB0B0B0);
        p.setPen(QPen(border, qMax(1.0, Kit::scale())));
        p.setBrush(isEnabled() ? QColor(0xFFFFFF) : QColor(0xF4F4F4));
        // Half a pixel inwards keeps a one-pixel outline inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4 * Kit::scale(), 4 * Kit::scale());
        p.setOpacity(1.0);
    } else {
        Kit::drawSkin(p, rect(), currentBackgroundSkin(), alpha);
    }
    // The prompt is painted beneath the child editor and is visible because the editor's
    // background is transparent.
    if (m_editor->document()->isEmpty() && !m_prompt.isEmpty()) {
        const TextFormat f = currentPromptFormat();
        p.setOpacity(alpha);
        p.setFont(f.font());
        p.setPen(f.qcolor());
        // The document has no margin, so the prompt starts where typed text does.
        const QRectF r = QRectF(m_editor->geometry());
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_prompt);
    }
}
