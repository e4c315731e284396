/*
 * Surrounds an editor widget, handed in through attachEditor, with paddings, a painted skin and
 * prompt, and focus and keyboard signals. Setters store state and then repaint, renew the layout
 * or call applyEditorLook, which derives palette and font from enabled state, focus and opacity.
 * What depends on the kind of editor is asked through calls such as editorSizeHint, isEditorEmpty
 * and drawPrompt. Text changes arrive through noteTextChanged, which emits `changed`. Layout and
 * painting use the editor without a null test, so attachEditor has to come first.
 */
#include "kit/TextEditorBase.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QPainter>

namespace {

Qt::EnterKeyType enterKeyFor(TextEditorBase::ReturnKeyLabel label)
{
    switch (label) {
    case TextEditorBase::ReturnKeyLabel::Done:
        return Qt::EnterKeyDone;
    case TextEditorBase::ReturnKeyLabel::Go:
        return Qt::EnterKeyGo;
    case TextEditorBase::ReturnKeyLabel::Next:
        return Qt::EnterKeyNext;
    case TextEditorBase::ReturnKeyLabel::Search:
        return Qt::EnterKeySearch;
    case TextEditorBase::ReturnKeyLabel::Default:
        break;
    }
    return Qt::EnterKeyDefault;
}

// The given alpha takes the place of the colour's own, so a translucent format colour does not
// stay translucent by itself.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(qBound(0.0, a, 1.0)));
    return c;
}

} // namespace

// No editor exists yet after this constructor. The default paddings and gap take the kit scale of
// this moment; a later change of scale does not alter them.
TextEditorBase::TextEditorBase(QWidget *parent) : KitBase<QWidget>(parent)
{
    const qreal s = Kit::scale();
    m_padTop = m_padBottom = 8 * s;
    m_padLeft = m_padRight = 10 * s;
    m_gap = 8 * s;
}

TextEditorBase::~TextEditorBase() = default;

// Call once, before setters that reach the editor. It routes focus to the editor and watches its
// events, but applies neither hints nor look; updateInputHints and applyEditorLook do that. A
// second call would add another keyboard connection.
void TextEditorBase::attachEditor(QWidget *editor)
{
    m_editorWidget = editor;
    m_editorWidget->installEventFilter(this);
    setFocusProxy(m_editorWidget);
    setFocusPolicy(m_editorWidget->focusPolicy());
    connect(QGuiApplication::inputMethod(), &QInputMethod::visibleChanged, this,
            [this] { updateKeyboardState(m_editorWidget->hasFocus()); });
}

// ---- text ------------------------------------------------------------------------------------------------

QString TextEditorBase::limited(const QString &text, int maxChars)
{
    if (maxChars <= 0 || text.size() <= maxChars)
        return text;
    int keep = maxChars;
    // A cut after the first half of a surrogate pair would leave a broken character, so the whole
    // pair goes and the result is one unit shorter than the limit.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

// Finds which units to remove, from first up to but not including second, so that text fits
// maxChars. The text must be longer than the limit and end, where the latest insert stopped, must
// lie within it. With 12 units, a limit of 10 and an end of 7 the result is {5, 7}, so text after
// the insert survives.
std::pair<int, int> TextEditorBase::overflowSpan(const QString &text, int maxChars, int end)
{
    const int size = int(text.size());
    const int excess = size - maxChars;
    int start = end - excess;
    // Too little text stands before end to absorb the excess, so the tail goes: 12 units, a limit
    // of 10 and an end of 1 give {10, 12}.
    if (start < 0) {
        start = maxChars;
        if (start > 0 && text.at(start - 1).isHighSurrogate())
            --start;
        return {start, size};
    }
    // A start between the halves of a pair moves back to take both. The test against size guards
    // the index, since start equals size when there is no excess and end is the text's length.
    if (start > 0 && start < size && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
        --start;
    return {start, end};
}

// Takes the complete current text, not the edit. Repeated reports of the same text are dropped, so
// `changed` follows real differences; the repaint lets the prompt appear or vanish.
void TextEditorBase::noteTextChanged(const QString &text)
{
    if (text == m_lastText)
        return;
    m_lastText = text;
    update();
    emit changed();
}

void TextEditorBase::setPrompt(const QString &prompt)
{
    m_prompt = prompt;
    if (m_accessibleName.isEmpty())
        m_editorWidget->setAccessibleName(prompt);
    update();
}

// Hides QWidget's non-virtual method, so the editor is named just when the call is made through
// this class. With an empty name the editor falls back to the prompt.
void TextEditorBase::setAccessibleName(const QString &name)
{
    m_accessibleName = name;
    QWidget::setAccessibleName(name);
    m_editorWidget->setAccessibleName(name.isEmpty() ? m_prompt : name);
}

// The editor must hold the new key type before the input method is told to query it again.
void TextEditorBase::setReturnKeyLabel(ReturnKeyLabel label)
{
    m_returnKeyLabel = label;
    setEditorEnterKeyType(enterKeyFor(label));
    if (m_editorWidget->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnterKeyType);
}

void TextEditorBase::setAutoCapitalize(AutoCapitalize mode)
{
    m_autoCapitalize = mode;
    updateInputHints();
}

// Starts from no hints on each call, so the result depends on the current mode alone; modes other
// than None and All yield ImhNone.
Qt::InputMethodHints TextEditorBase::inputHints() const
{
    Qt::InputMethodHints hints = Qt::ImhNone;
    if (m_autoCapitalize == AutoCapitalize::None)
        hints |= Qt::ImhNoAutoUppercase;
    else if (m_autoCapitalize == AutoCapitalize::All)
        hints |= Qt::ImhUppercaseOnly;
    return hints;
}

void TextEditorBase::updateInputHints()
{
    m_editorWidget->setInputMethodHints(inputHints());
}

// ---- focus -----------------------------------------------------------------------------------------------

bool TextEditorBase::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_editorWidget) {
        if (e->type() == QEvent::FocusIn) {
            // The look comes first because the focused format may differ. On the way in focusIn is
            // sent before the keyboard signal, on the way out focusOut is sent after it.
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

// Focus events and the input method's visibility signal both end here. The stored state filters
// repeats, so activate and deactivate alternate, starting from the initial value of
// m_keyboardShown.
void TextEditorBase::updateKeyboardState(bool focused)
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

void TextEditorBase::mousePressEvent(QMouseEvent *e)
{
    // A touch on the padding focuses the editor as well.
    if (isEnabled())
        m_editorWidget->setFocus(Qt::MouseFocusReason);
    // Stops the press here instead of passing it to the parent widget.
    e->accept();
}

// ---- look ------------------------------------------------------------------------------------------------

void TextEditorBase::setBackgroundSkin(const Skin &skin)
{
    m_skin = skin;
    update();
}

void TextEditorBase::setBackgroundFocusedSkin(const Skin &skin)
{
    m_focusedSkin = skin;
    update();
}

void TextEditorBase::setBackgroundDisabledSkin(const Skin &skin)
{
    m_disabledSkin = skin;
    update();
}

// A focused or disabled skin applies in its own state, and the background skin serves otherwise.
// White remains for a control that has a skin for another state but no background skin.
Skin TextEditorBase::currentBackgroundSkin() const
{
    if (!isEnabled() && m_disabledSkin)
        return *m_disabledSkin;
    if (isEnabled() && m_editorWidget->hasFocus() && m_focusedSkin)
        return *m_focusedSkin;
    if (m_skin)
        return *m_skin;
    return Skin::color(0xFFFFFF);
}

// The editor draws its own text, so a new text format must be pushed into it, while prompt formats
// are read at the next paint.
void TextEditorBase::setTextFormat(const TextFormat &format)
{
    m_format = format;
    applyEditorLook();
}

void TextEditorBase::setDisabledTextFormat(const TextFormat &format)
{
    m_disabledFormat = format;
    applyEditorLook();
}

void TextEditorBase::setPromptFormat(const TextFormat &format)
{
    m_promptFormat = format;
    update();
}

void TextEditorBase::setDisabledPromptFormat(const TextFormat &format)
{
    m_disabledPromptFormat = format;
    update();
}

void TextEditorBase::setFocusedTextFormat(const TextFormat &format)
{
    m_focusedFormat = format;
    applyEditorLook();
}

void TextEditorBase::setFocusedPromptFormat(const TextFormat &format)
{
    m_focusedPromptFormat = format;
    update();
}

// The editor pointer is tested here, so a format can be asked for before attachEditor has run. The
// order is disabled or focused format, then the normal one, then a built-in format with a dimmer
// colour when disabled.
TextFormat TextEditorBase::currentTextFormat() const
{
    if (!isEnabled() && m_disabledFormat)
        return *m_disabledFormat;
    if (isEnabled() && m_focusedFormat && m_editorWidget && m_editorWidget->hasFocus())
        return *m_focusedFormat;
    if (m_format)
        return *m_format;
    TextFormat f(QString(), 18 * Kit::scale(), 0x222222);
    if (!isEnabled())
        f.color = 0x8A8A8A;
    return f;
}

// The fallback keeps the font of the current text format, focused or disabled variants included,
// and replaces its colour.
TextFormat TextEditorBase::currentPromptFormat() const
{
    if (!isEnabled() && m_disabledPromptFormat)
        return *m_disabledPromptFormat;
    if (isEnabled() && m_focusedPromptFormat && m_editorWidget && m_editorWidget->hasFocus())
        return *m_focusedPromptFormat;
    if (m_promptFormat)
        return *m_promptFormat;
    TextFormat f = currentTextFormat();
    f.color = isEnabled() ? 0x999999 : 0xBBBBBB;
    return f;
}

// applyEditorLook hands the finished palette over here, which keeps the way it reaches the editor
// apart from how its colours are chosen.
void TextEditorBase::applyEditorPalette(const QPalette &palette)
{
    m_editorWidget->setPalette(palette);
}

// Needed after changes to formats, enabled state, focus or opacity. The half opacity applies to a
// disabled input that has a normal format but no disabled one: an alpha of 0.8 becomes 0.4. The
// built-in format is grey already and is not faded again.
void TextEditorBase::applyEditorLook()
{
    const TextFormat f = currentTextFormat();
    const qreal alpha = Kit::effectiveAlpha(this);
    m_appliedAlpha = alpha;
    // Without a disabled format of its own a disabled input shows its text faded.
    const qreal textAlpha = (!isEnabled() && !m_disabledFormat && m_format) ? alpha * 0.5 : alpha;
    QPalette pal = m_editorWidget->palette();
    // Equal colours in the three groups keep the palette from changing the text by itself when the
    // window loses activation or the editor is disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Text, withAlpha(f.qcolor(), textAlpha));
        pal.setColor(g, QPalette::Base, Qt::transparent);
        pal.setColor(g, QPalette::Window, Qt::transparent);
    }
    applyEditorPalette(pal);
    m_editorWidget->setFont(f.font());
    updateGeometry();
    layoutEditor();
    update();
}

void TextEditorBase::styleChanged()
{
    applyEditorLook();
}

// The enabled state decides between formats and fading, so the editor's palette and font are
// computed again.
void TextEditorBase::changeEvent(QEvent *e)
{
    KitBase<QWidget>::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        applyEditorLook();
}

void TextEditorBase::setPadding(qreal all)
{
    setPaddings(all, all, all, all);
}

// Common path of the padding setters: the paddings are part of the size hints and of the editor's
// rectangle, so both are renewed.
void TextEditorBase::setPaddings(qreal top, qreal right, qreal bottom, qreal left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    updateGeometry();
    layoutEditor();
    update();
}

void TextEditorBase::setPaddingTop(qreal v)
{
    setPaddings(v, m_padRight, m_padBottom, m_padLeft);
}
void TextEditorBase::setPaddingRight(qreal v)
{
    setPaddings(m_padTop, v, m_padBottom, m_padLeft);
}
void TextEditorBase::setPaddingBottom(qreal v)
{
    setPaddings(m_padTop, m_padRight, v, m_padLeft);
}
void TextEditorBase::setPaddingLeft(qreal v)
{
    setPaddings(m_padTop, m_padRight, m_padBottom, v);
}

void TextEditorBase::setMinWidth(qreal w)
{
    m_minWidth = w;
    updateGeometry();
}

void TextEditorBase::setMinHeight(qreal h)
{
    m_minHeight = h;
    updateGeometry();
}

void TextEditorBase::setMinTouchWidth(qreal w)
{
    m_minTouchWidth = w;
    updateGeometry();
}

void TextEditorBase::setMinTouchHeight(qreal h)
{
    m_minTouchHeight = h;
    updateGeometry();
}

// Adds the paddings to the editor's own hint, then raises the sum to the larger of minimum and
// touch size: an editor 100 wide with 10 on both sides gives 120, or 150 with a minimum width of
// 150.
QSize TextEditorBase::sizeHint() const
{
    const QSizeF e = editorSizeHint();
    const qreal w = m_padLeft + m_padRight + e.width();
    const qreal h = m_padTop + m_padBottom + e.height();
    return QSize(qCeil(qMax(w, qMax(m_minWidth, m_minTouchWidth))),
                 qCeil(qMax(h, qMax(m_minHeight, m_minTouchHeight))));
}

// The height respects the minimum and touch heights; the width comes from the paddings and the
// editor alone.
QSize TextEditorBase::minimumSizeHint() const
{
    const QSizeF e = editorMinimumSizeHint();
    return QSize(qCeil(m_padLeft + m_padRight + e.width()),
                 qCeil(qMax(m_padTop + m_padBottom + e.height(), qMax(m_minHeight, m_minTouchHeight))));
}

// The clamp to 0 keeps the rectangle from turning negative when the paddings exceed the widget, as
// with a height of 12 and 8 above and below.
void TextEditorBase::layoutEditor()
{
    const QRectF r(m_padLeft, m_padTop, qMax(0.0, width() - m_padLeft - m_padRight),
                   qMax(0.0, height() - m_padTop - m_padBottom));
    m_editorWidget->setGeometry(r.toRect());
}

void TextEditorBase::resizeEvent(QResizeEvent *e)
{
    KitBase<QWidget>::resizeEvent(e);
    layoutEditor();
}

void TextEditorBase::paintEvent(QPaintEvent *)
{
    const qreal alpha = Kit::effectiveAlpha(this);
    // Both sides are shifted by 1 because qFuzzyCompare works relative to its operands and is of
    // no use near 0. The repaint requested by applyEditorLook then finds the stored alpha equal
    // and settles.
    if (!qFuzzyCompare(alpha + 1.0, m_appliedAlpha + 1.0)) {
        // A fading ancestor: the editor's text follows on the next frame.
        applyEditorLook();
    }
    QPainter p(this);
    // The built-in field is drawn while no skin of any state is set; one skin is enough to hand
    // the background over to currentBackgroundSkin.
    if (!m_skin && !m_focusedSkin && !m_disabledSkin) {
        // Fallback look: a white field with a thin border that turns blue with the focus.
        p.setOpacity(alpha);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor border = !isEnabled()                 ? QColor(0xD0D0D0)
                              : m_editorWidget->hasFocus() ? QColor(0x3A7BD5)
                                                           : QColor(0xB0B0B0);
        p.setPen(QPen(border, qMax(1.0, Kit::scale())));
        p.setBrush(isEnabled() ? QColor(0xFFFFFF) : QColor(0xF4F4F4));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4 * Kit::scale(), 4 * Kit::scale());
        p.setOpacity(1.0);
    } else {
        Kit::drawSkin(p, rect(), currentBackgroundSkin(), alpha);
    }
    // Font, colour and opacity are set on the painter beforehand, so drawPrompt has just the
    // placing and drawing of the text left.
    if (isEditorEmpty() && !m_prompt.isEmpty()) {
        const TextFormat f = currentPromptFormat();
        p.setOpacity(alpha);
        p.setFont(f.font());
        p.setPen(f.qcolor());
        drawPrompt(p);
    }
}
