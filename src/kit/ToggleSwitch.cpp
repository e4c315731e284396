/*
 * Implements a sliding switch out of child widgets: two track buttons, two labels and a thumb.
 * ensureParts builds them on first need, and layoutParts positions them all from one number,
 * m_progress, which runs from 0 (off) to 1 (on). A toggle calls moveThumb, which animates
 * m_progress or jumps to the end, laying out again at each step. Methods that may run before the
 * parts exist either create them or return early, and ensureParts catches up with the stored
 * state.
 */
#include "kit/ToggleSwitch.h"

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Tween.h"

#include <QEvent>
#include <QVariantAnimation>

ToggleSwitch::ToggleSwitch(QWidget *parent) : KitBase<QAbstractButton>(parent)
{
    setCheckable(true);
    // Focus comes by the Tab key, not by a click.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        moveThumb(true);
        emit changed(on);
    });
}

ToggleSwitch::~ToggleSwitch() = default;

// Const because sizeHint and the part getters need it; hence the mutable pointers and the
// const_cast. m_thumb doubles as the "already built" mark and is set last, so layoutParts does
// nothing while the parts are incomplete.
void ToggleSwitch::ensureParts() const
{
    if (m_thumb)
        return;
    auto *self = const_cast<ToggleSwitch *>(this);
    auto makePart = [self](const QString &style) {
        auto *b = new Button(self);
        b->setStyleName(style);
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setFocusPolicy(Qt::NoFocus);
        b->ensureInitialized();
        return b;
    };
    // Stacking: tracks, texts, thumb.
    m_onTrack = makePart(ON_TRACK_STYLE_NAME);
    m_offTrack = makePart(OFF_TRACK_STYLE_NAME);
    m_onLabel = new Label(m_onText, self);
    m_offLabel = new Label(m_offText, self);
    for (Label *l : {m_onLabel, m_offLabel}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setAlignment(Qt::AlignCenter);
    }
    m_thumb = makePart(THUMB_STYLE_NAME);
    // The state may have been set before the parts existed, so the thumb starts at the right end
    // without sliding.
    self->m_progress = isChecked() ? 1 : 0;
    self->applyFallbackLook();
    self->applyLabelAlpha();
    self->layoutParts();
}

Button *ToggleSwitch::thumb() const
{
    ensureParts();
    return m_thumb;
}

Button *ToggleSwitch::onTrack() const
{
    ensureParts();
    return m_onTrack;
}

Button *ToggleSwitch::offTrack() const
{
    ensureParts();
    return m_offTrack;
}

void ToggleSwitch::initialize()
{
    ensureParts();
}

void ToggleSwitch::applyFallbackLook()
{
    // Neutral look for parts that no styling reaches.
    const qreal s = Kit::scale();
    // Each part is tested on its own, so a styled thumb can sit on fallback tracks.
    if (!m_onTrack->isThemed()) {
        m_onTrack->setDefaultSkin(Skin::color(0x8FB4D9));
        m_onTrack->setMinSize(40 * s, 32 * s);
    }
    if (!m_offTrack->isThemed()) {
        m_offTrack->setDefaultSkin(Skin::color(0xD5D8DC));
        m_offTrack->setMinSize(40 * s, 32 * s);
    }
    if (!m_thumb->isThemed()) {
        m_thumb->setDefaultSkin(Skin::color(0x5F6670));
        m_thumb->setMinSize(32 * s, 32 * s);
    }
}

void ToggleSwitch::styleChanged()
{
    ensureParts();
    layoutParts();
}

void ToggleSwitch::setOnText(const QString &text)
{
    m_onText = text;
    // Before the labels exist the text is only stored; ensureParts passes it on when it creates
    // them.
    if (m_onLabel)
        m_onLabel->setText(text);
    updateGeometry();
}

void ToggleSwitch::setOffText(const QString &text)
{
    m_offText = text;
    if (m_offLabel)
        m_offLabel->setText(text);
    updateGeometry();
}

void ToggleSwitch::setShowLabels(bool on)
{
    m_showLabels = on;
    layoutParts();
    updateGeometry();
}

void ToggleSwitch::setOnTextFormat(const TextFormat &format)
{
    // The format is kept only in the label, so the label has to exist first.
    ensureParts();
    m_onLabel->setTextFormat(format);
    layoutParts();
}

void ToggleSwitch::setOffTextFormat(const TextFormat &format)
{
    ensureParts();
    m_offLabel->setTextFormat(format);
    layoutParts();
}

void ToggleSwitch::setDisabledTextFormat(const TextFormat &format)
{
    ensureParts();
    m_onLabel->setDisabledTextFormat(format);
    m_offLabel->setDisabledTextFormat(format);
}

void ToggleSwitch::setDisabledLabelAlpha(qreal alpha)
{
    m_disabledLabelAlpha = alpha;
    applyLabelAlpha();
}

void ToggleSwitch::applyLabelAlpha()
{
    if (!m_onLabel)
        return;
    const qreal a = isEnabled() ? 1.0 : m_disabledLabelAlpha;
    Kit::setAlpha(m_onLabel, a);
    Kit::setAlpha(m_offLabel, a);
}

void ToggleSwitch::changeEvent(QEvent *event)
{
    KitBase<QAbstractButton>::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyLabelAlpha();
}

void ToggleSwitch::setPaddings(qreal left, qreal right)
{
    m_padLeft = left;
    m_padRight = right;
    layoutParts();
    updateGeometry();
}

QSize ToggleSwitch::partSize(const QWidget *part)
{
    // The maximum is applied last and wins: a hint of 20 with minimum 32 and maximum 30 gives 30.
    return part->sizeHint().expandedTo(part->minimumSize()).boundedTo(part->maximumSize());
}

void ToggleSwitch::moveThumb(bool animate)
{
    const qreal target = isChecked() ? 1 : 0;
    // A running slide is stopped where it is and the new one starts from the current m_progress,
    // so a quick second tap turns the thumb round without a jump.
    if (m_anim)
        m_anim->stop();
    // With no duration, or nothing on screen to animate, the thumb goes straight to its end.
    if (!animate || m_duration <= 0 || !isVisible() || !m_thumb) {
        m_progress = target;
        layoutParts();
        return;
    }
    m_anim = Tween::tween(this, m_progress, target, m_duration, [this](const QVariant &v) {
        m_progress = v.toReal();
        layoutParts();
    });
}

void ToggleSwitch::layoutParts()
{
    if (!m_thumb)
        return;
    const QSize ts = partSize(m_thumb);
    const int w = width(), h = height();
    // For width 80, paddings of 4 and a thumb of 32 the travel is 40. At progress 0.5 the thumb
    // starts at 24 and the tracks meet under its centre at 40. A switch that is too narrow gets a
    // travel of 0.
    const qreal travel = qMax<qreal>(0, w - m_padLeft - m_padRight - ts.width());
    const int tx = qRound(m_padLeft + travel * m_progress);
    const int ty = (h - ts.height()) / 2;
    m_thumb->setGeometry(tx, ty, ts.width(), ts.height());
    const int split = tx + ts.width() / 2;
    m_onTrack->setGeometry(0, 0, qMax(0, split), h);
    m_offTrack->setGeometry(split, 0, qMax(0, w - split), h);
    m_onLabel->setVisible(m_showLabels);
    m_offLabel->setVisible(m_showLabels);
    if (m_showLabels) {
        // The on text fills the room left of the thumb, the off text the room right of it.
        const int onH = m_onLabel->sizeHint().height(), offH = m_offLabel->sizeHint().height();
        // The text's room shrinks to 0 as the thumb reaches the left end; the off text does the
        // same at the right end.
        m_onLabel->setGeometry(qRound(m_padLeft), (h - onH) / 2, qMax(0, tx - qRound(m_padLeft)), onH);
        const int offX = tx + ts.width();
        m_offLabel->setGeometry(offX, (h - offH) / 2, qMax(0, w - qRound(m_padRight) - offX), offH);
    }
}

QSize ToggleSwitch::sizeHint() const
{
    ensureParts();
    const QSize ts = partSize(m_thumb);
    const QSize on = partSize(m_onTrack), off = partSize(m_offTrack);
    int labels = 0, labelH = 0;
    if (m_showLabels) {
        labels = qMax(m_onLabel->sizeHint().width(), m_offLabel->sizeHint().width());
        labelH = qMax(m_onLabel->sizeHint().height(), m_offLabel->sizeHint().height());
    }
    // The thumb's width comes on top of the widest track or text, so either text fits beside the
    // thumb at its end. Track 40, text 30 and thumb 32 give 72 without paddings.
    const int track = qMax(qMax(on.width(), off.width()), labels);
    const int w = qCeil(track + ts.width() + m_padLeft + m_padRight);
    const int h = qMax(qMax(on.height(), off.height()), qMax(ts.height(), labelH));
    return QSize(w, h);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    // Everything visible is drawn by the parts.
}

void ToggleSwitch::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    layoutParts();
}

bool ToggleSwitch::event(QEvent *e)
{
    // Qt posts this to a parent without a layout when a child's size hint changes. The parts are
    // laid out again, and updateGeometry passes the change on to the layout that holds the switch.
    if (e->type() == QEvent::LayoutRequest) {
        layoutParts();
        updateGeometry();
    }
    return KitBase<QAbstractButton>::event(e);
}
