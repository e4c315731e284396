/*
 * Shows text through a replaceable child TextRenderer that is built on first need. textRenderer()
 * creates it, hands it the stored settings and places it inside the paddings. The text and format
 * setters store a value before passing it on, so a renderer swapped in by setTextRendererFactory()
 * starts from the same state. Size hints come from the renderer's measurements plus the paddings,
 * and an accessibility interface reports the shown text.
 */
#include "kit/Label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QResizeEvent>

namespace {

// Labels are static text to assistive technology (a plain QWidget would be a client area), named by their
// shown text unless an accessible name was set.
class AccessibleLabel : public QAccessibleWidget
{
public:
    explicit AccessibleLabel(Label *label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        auto *label = static_cast<Label *>(widget());
        if ((t == QAccessible::Name || t == QAccessible::Value) && label->accessibleName().isEmpty())
            return label->plainText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *labelAccessible(const QString &className, QObject *object)
{
    // Qt asks with the class name of the object and then of its base classes, so subclasses of
    // Label get here too. Null lets other factories answer.
    if (className == QLatin1String("Label"))
        if (auto *label = qobject_cast<Label *>(object))
            return new AccessibleLabel(label);
    return nullptr;
}

void installAccessibleFactory()
{
    // The static initialiser runs once, so the factory is not installed again for each label.
    static const bool installed = [] {
        QAccessible::installFactory(labelAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

Label::Label(QWidget *parent) : KitBase<QWidget>(parent)
{
    installAccessibleFactory();
    // The scale is read at construction: at scale 2 the size is 32, and a later Kit::setScale()
    // does not change it.
    m_format.size = 16.0 * Kit::scale();
    m_format.color = 0x333333;
}

Label::Label(const QString &text, QWidget *parent) : Label(parent)
{
    setText(text);
}

Label::~Label() = default;

TextRenderer *Label::textRenderer() const
{
    if (!m_renderer) {
        auto *self = const_cast<Label *>(this);
        TextRenderer *r = m_factory ? m_factory(self) : nullptr;
        if (!r)
            r = new TextRenderer(self);
        // A factory may return a renderer with another parent or none; as a child it is deleted
        // with the label.
        if (r->parentWidget() != this)
            r->setParent(self);
        // Set before the calls below: placeRenderer() does nothing while it is null, and a call
        // back into textRenderer() would build a second renderer.
        m_renderer = r;
        QObject::connect(r, &TextRenderer::textLayoutChanged, self, [self] { self->updateGeometry(); });
        applySettings(r);
        r->setAttribute(Qt::WA_TransparentForMouseEvents, m_simplifiedHitTest);
        placeRenderer();
        // A child added to a parent that is already visible stays hidden until it is shown.
        r->show();
    }
    return m_renderer;
}

void Label::applySettings(TextRenderer *r) const
{
    r->setTextFormat(m_format);
    // The unset case is cleared explicitly, so a disabled format the renderer brought along does
    // not stay.
    if (m_hasDisabledFormat)
        r->setDisabledTextFormat(m_disabledFormat);
    else
        r->clearDisabledTextFormat();
    r->setAlignment(m_alignment);
    r->setWordWrap(m_wordWrap);
    r->setLeading(m_leading);
    r->setHtmlMode(m_html);
    r->setText(m_text);
}

void Label::setTextRendererFactory(TextRendererFactory factory)
{
    m_factory = std::move(factory);
    // Without a renderer there is nothing to replace; the new factory is then used on first need.
    if (m_renderer) {
        // The old renderer may be in the middle of its own event handling; let it go later.
        m_renderer->hide();
        // Until it is deleted, the old renderer must no longer trigger updateGeometry() on the
        // label.
        m_renderer->disconnect(this);
        m_renderer->deleteLater();
        m_renderer = nullptr;
        textRenderer();
        updateGeometry();
    }
}

void Label::setSimplifiedHitTest(bool on)
{
    m_simplifiedHitTest = on;
    if (m_renderer)
        m_renderer->setAttribute(Qt::WA_TransparentForMouseEvents, on);
}

void Label::setText(const QString &text)
{
    // Setting an empty text on a new label also ends here, without creating a renderer.
    if (text == m_text)
        return;
    m_text = text;
    textRenderer()->setText(text);
}

void Label::setTextFormat(const TextFormat &format)
{
    m_format = format;
    textRenderer()->setTextFormat(format);
}

void Label::setDisabledTextFormat(const TextFormat &format)
{
    m_disabledFormat = format;
    m_hasDisabledFormat = true;
    textRenderer()->setDisabledTextFormat(format);
}

void Label::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    textRenderer()->setAlignment(alignment);
}

void Label::setWordWrap(bool on)
{
    m_wordWrap = on;
    QSizePolicy sp = sizePolicy();
    // Keeps the size policy in agreement with hasHeightForWidth(), which returns the same flag.
    sp.setHeightForWidth(on);
    setSizePolicy(sp);
    textRenderer()->setWordWrap(on);
    updateGeometry();
}

void Label::setLeading(qreal leading)
{
    m_leading = leading;
    textRenderer()->setLeading(leading);
}

void Label::setHtmlMode(bool on)
{
    m_html = on;
    textRenderer()->setHtmlMode(on);
}

void Label::setPaddings(qreal top, qreal right, qreal bottom, qreal left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    placeRenderer();
    updateGeometry();
}

void Label::placeRenderer() const
{
    if (!m_renderer)
        return;
    const QRectF r(m_padLeft, m_padTop, width() - m_padLeft - m_padRight, height() - m_padTop - m_padBottom);
    m_renderer->setGeometry(r.toRect().normalized());
}

void Label::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRenderer();
}

QSize Label::sizeHint() const
{
    const QSizeF s = textRenderer()->measureText(-1);
    // Paddings are added before rounding up: text 40.3 wide with 5 on both sides gives 51.
    return QSize(qMax(0, qCeil(s.width() + m_padLeft + m_padRight)),
                 qMax(0, qCeil(s.height() + m_padTop + m_padBottom)));
}

QSize Label::minimumSizeHint() const
{
    // Owners may give a label less room than its text needs (the text is then cut at the label's edge).
    return QSize(0, 0);
}

int Label::heightForWidth(int w) const
{
    // The text gets the width between the paddings: 100 with 10 on both sides leaves 80. Below, it
    // is held at 0 so that wide paddings do not pass a negative width like the -1 in sizeHint().
    const qreal inner = w - m_padLeft - m_padRight;
    const QSizeF s = textRenderer()->measureText(qMax<qreal>(0, inner));
    return qMax(0, qCeil(s.height() + m_padTop + m_padBottom));
}

QRectF Label::characterBounds(int plainIndex) const
{
    // Resizes of a hidden label arrive later as events; the renderer must have its size now.
    textRenderer();
    placeRenderer();
    const QRectF r = textRenderer()->characterBounds(plainIndex);
    // Moves the result from renderer to label coordinates: with the renderer at x 5, a character
    // at 12 is reported at 17.
    return r.isNull() ? r : r.translated(m_renderer->pos());
}

QString Label::plainText() const
{
    return textRenderer()->plainText();
}

QString Label::htmlText() const
{
    return textRenderer()->htmlText();
}

QList<TextRenderer::Anchor> Label::anchors() const
{
    // Called for its side effect: the lines below need the renderer to exist, and placing it first
    // gives it the label's current size.
    textRenderer();
    placeRenderer();
    return m_renderer->anchors();
}
