/*
 * Shows a content widget in a pop-up beside an origin, with an arrow pointing at that origin.
 * Nearly every setter stores its value and calls reposition(), which measures the content, picks a
 * side with enough room and computes the rectangles that paintEvent() draws. open() hands the
 * callout to PopUpManager and starts watching the stage for resizes; close() undoes both. The
 * callout owns its content until takeContent() releases it, and closes when that content is
 * destroyed.
 */
#include "kit/Callout.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Created on first use and returned by reference, so the setter can assign to it. All callouts
// share this one factory.
PopUpManager::BackdropFactory &calloutBackdrop()
{
    static PopUpManager::BackdropFactory factory;
    return factory;
}
} // namespace

Callout *Callout::show(QWidget *content, QWidget *origin, Directions directions, bool modal,
                       PopUpManager::BackdropFactory backdrop)
{
    auto *c = new Callout();
    c->setContent(content);
    c->setOrigin(origin);
    c->setSupportedDirections(directions);
    // Opened last, so the first placement already knows content, origin and directions. Without a
    // stage the returned callout is not open and may already be queued for deletion.
    c->open(modal, std::move(backdrop));
    return c;
}

Callout *Callout::show(QWidget *content, const QRect &origin, Directions directions, bool modal,
                       PopUpManager::BackdropFactory backdrop)
{
    auto *c = new Callout();
    c->setContent(content);
    c->setOriginRect(origin);
    c->setSupportedDirections(directions);
    c->open(modal, std::move(backdrop));
    return c;
}

void Callout::setBackdropFactory(PopUpManager::BackdropFactory factory)
{
    calloutBackdrop() = std::move(factory);
}
PopUpManager::BackdropFactory Callout::backdropFactory()
{
    return calloutBackdrop();
}

Callout::Callout(QWidget *parent) : KitBase<QWidget>(parent)
{
    // Fallback look until a styling sets its own.
    m_background = Skin::color(0xFFFFFF);
    // The padding arrays run top, right, bottom, left.
    const int p = qRound(8 * Kit::scale());
    for (int &v : m_pad)
        v = p;
    for (int &v : m_stagePad)
        v = p;
    setAccessibleName(QStringLiteral("callout"));
    connect(PopUpManager::instance(), &PopUpManager::touchBegan, this,
            [this](QWidget *target, const QPoint &) { touchBegan(target); });
}

Callout::~Callout()
{
    // The content dies with the callout after this; its destroyed() must not reach a half-destroyed callout.
    if (m_content)
        disconnect(m_content, nullptr, this, nullptr);
}

void Callout::setContent(QWidget *content)
{
    if (content == m_content)
        return;
    if (m_content) {
        // Disconnected first, since deleting the old content would otherwise close the callout
        // through the destroyed() handler below.
        disconnect(m_content, nullptr, this, nullptr);
        delete m_content.data();
    }
    m_content = content;
    if (m_content) {
        // An explicit size given before the callout took the content is kept as its wanted size.
        m_content->setProperty("kitCalloutSize", m_content->testAttribute(Qt::WA_Resized)
                                                     ? QVariant(m_content->size())
                                                     : QVariant());
        m_content->setParent(this);
        // setParent() hides a widget, so it must be shown again.
        m_content->show();
        // Content that goes away takes the callout with it.
        connect(m_content, &QObject::destroyed, this, [this]() {
            // Forget the dying content first, so closing never hands a half-destroyed widget back.
            m_content = nullptr;
            if (m_open)
                close();
        });
    }
    reposition();
}

// Gives the content back to the caller, who then owns it, or returns null if there is none. The
// connection is cut first, so deleting the widget later does not close this callout.
QWidget *Callout::takeContent()
{
    QWidget *c = m_content;
    if (c) {
        disconnect(c, nullptr, this, nullptr);
        m_content = nullptr;
        c->hide();
        c->setParent(nullptr);
    }
    return c;
}

void Callout::setOrigin(QWidget *origin)
{
    m_origin = origin;
    reposition();
}

void Callout::setOriginRect(const QRect &stageRect)
{
    // A widget origin takes precedence in originRect(), so it is dropped for the rectangle to
    // count.
    m_origin = nullptr;
    m_originRect = stageRect;
    reposition();
}

// Gives the origin in stage coordinates. The stage is the parent while open, otherwise the pop-up
// layer. An origin widget in another window is ignored in favour of the stored rectangle.
QRect Callout::originRect() const
{
    QWidget *stage = m_open && parentWidget() ? parentWidget() : PopUpManager::layer();
    if (m_origin && stage && m_origin->window() == stage->window())
        return QRect(stage->mapFromGlobal(m_origin->mapToGlobal(QPoint(0, 0))), m_origin->size());
    return m_originRect;
}

void Callout::setSupportedDirections(Directions d)
{
    // An empty set would leave no side to open on, so it means any direction.
    m_supported = d ? d : Directions(Any);
    reposition();
}

void Callout::setDirectionPreference(const QList<Direction> &order)
{
    // Directions left out are appended, so each supported one stays reachable: {Left} becomes
    // Left, Down, Up, Right.
    m_preference = order;
    for (Direction d : {Down, Up, Right, Left})
        if (!m_preference.contains(d))
            m_preference.append(d);
    reposition();
}

void Callout::setBackgroundSkin(const Skin &skin)
{
    m_background = skin;
    // A repaint is enough, because the background has no part in the size. Arrow skins do, through
    // their texture size, so their setters reposition.
    update();
}

void Callout::setTopArrowSkin(const Skin &skin)
{
    m_arrows[0] = skin;
    reposition();
}

void Callout::setRightArrowSkin(const Skin &skin)
{
    m_arrows[1] = skin;
    reposition();
}

void Callout::setBottomArrowSkin(const Skin &skin)
{
    m_arrows[2] = skin;
    reposition();
}

void Callout::setLeftArrowSkin(const Skin &skin)
{
    m_arrows[3] = skin;
    reposition();
}

void Callout::setPaddings(int top, int right, int bottom, int left)
{
    m_pad[0] = top;
    m_pad[1] = right;
    m_pad[2] = bottom;
    m_pad[3] = left;
    reposition();
}

void Callout::setStagePaddings(int top, int right, int bottom, int left)
{
    m_stagePad[0] = top;
    m_stagePad[1] = right;
    m_stagePad[2] = bottom;
    m_stagePad[3] = left;
    reposition();
}

// The arrow on the callout's edge that faces the origin: opening downwards puts it on the top edge.
int Callout::sideIndex(Direction d) const
{
    switch (d) {
    case Down:
        return 0;
    case Left:
        return 1;
    case Up:
        return 2;
    default:
        return 3;
    }
}

// An image arrow takes its texture's scaled size. Otherwise the triangle has its long side along
// the callout's edge: at scale 1 it is 24 by 12 for Up and Down, and 12 by 24 for Left and Right.
QSize Callout::arrowSize(Direction d) const
{
    const Skin &s = m_arrows[sideIndex(d)];
    if (s.kind == Skin::Image && !s.texture.isNull())
        return s.texture.scaledSize().toSize();
    const int a = qRound(12 * Kit::scale());
    return (d == Up || d == Down) ? QSize(2 * a, a) : QSize(a, 2 * a);
}

QSize Callout::contentSize() const
{
    if (!m_content)
        return {0, 0};
    const QVariant fixed = m_content->property("kitCalloutSize");
    QSize s = fixed.isValid() ? fixed.toSize() : m_content->sizeHint();
    if (!s.isValid())
        s = QSize(0, 0); // no hint: as small as it allows
    // The maximum is applied last, so it wins over a larger minimum.
    return s.expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize());
}

// Does nothing when already open, so a new modal flag or backdrop is then ignored. Without a
// backdrop argument the shared factory is used, and without that a black one at 0.15.
void Callout::open(bool modal, PopUpManager::BackdropFactory backdrop)
{
    if (m_open)
        return;
    ensurePolished();
    ensureInitialized();
    // Set before the callout is added, so that a ParentChange arriving meanwhile already passes
    // the check in event().
    m_open = true;
    if (!backdrop)
        backdrop = calloutBackdrop() ? calloutBackdrop() : PopUpManager::colorBackdrop(0x000000, 0.15);
    // Sized before it is added, so the pop-up layer leaves its size to the callout.
    resize(qMax(1, width()), qMax(1, height()));
    PopUpManager::addPopUp(this, modal, false, std::move(backdrop));
    if (!PopUpManager::isPopUp(this)) {
        // No stage to show it on.
        m_open = false;
        if (m_disposeOnClose)
            deleteLater();
        return;
    }
    watchParent();
    reposition();
}

void Callout::close()
{
    if (!m_open)
        return;
    // Cleared first, so a nested call returns at once and closed() is emitted once per opening.
    m_open = false;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = nullptr;
    PopUpManager::removePopUp(this, m_disposeOnClose);
    emit closed();
}

void Callout::touchBegan(QWidget *target)
{
    if (!m_open || !m_closeOnTouchOutside || !isVisible())
        return;
    if (PopUpManager::isTouchOutside(this, target))
        close();
}

void Callout::watchParent()
{
    Kit::watchParent(this, m_watchedParent);
}

bool Callout::event(QEvent *e)
{
    // There is no QLayout to answer this request, so the callout does it. After a change of parent
    // the resize filter has to move to the new stage.
    if (e->type() == QEvent::LayoutRequest)
        reposition(); // the content changed its size hint
    else if (e->type() == QEvent::ParentChange && m_open)
        watchParent();
    return KitBase<QWidget>::event(e);
}

bool Callout::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_watchedParent && e->type() == QEvent::Resize)
        reposition(); // the stage changed size
    return KitBase<QWidget>::eventFilter(watched, e);
}

// Chooses the side, then sets the callout's geometry, the background and arrow rectangles and the
// content's geometry. It also runs while closed, measuring against the pop-up layer, and does
// nothing without a stage.
void Callout::reposition()
{
    // Resizing the callout and its content below may lead back here, and the flag stops that
    // recursion.
    if (m_positioning)
        return;
    QWidget *stage = m_open && parentWidget() ? parentWidget() : PopUpManager::layer();
    if (!stage)
        return;
    m_positioning = true;
    const QRect o = originRect();
    const QRect area = stage->rect().adjusted(m_stagePad[3], m_stagePad[0], -m_stagePad[1], -m_stagePad[2]);
    const QSize cs = contentSize();
    const int padW = m_pad[1] + m_pad[3];
    const int padH = m_pad[0] + m_pad[2];

    struct Option
    {
        Direction d;
        QSize need;
        QSize room;
    };
    // Compares the size needed, arrow included, with the room between origin and stage padding.
    // QRect::bottom() is the last row inside, hence the + 1. With rows 8 to 591 free and an origin
    // at y 100, 40 high, Down has 592 - 140 = 452 and Up has 100 - 8 = 92.
    auto optionFor = [&](Direction d) {
        const QSize a = arrowSize(d);
        Option op{d, {}, {}};
        if (d == Up || d == Down) {
            op.need = QSize(cs.width() + padW, cs.height() + padH + a.height());
            op.room = QSize(area.width(),
                            d == Down ? area.bottom() + 1 - (o.y() + o.height()) : o.y() - area.top());
        } else {
            op.need = QSize(cs.width() + padW + a.width(), cs.height() + padH);
            op.room = QSize(d == Right ? area.right() + 1 - (o.x() + o.width()) : o.x() - area.left(),
                            area.height());
        }
        return op;
    };
    QList<Option> options;
    for (Direction d : std::as_const(m_preference))
        if (m_supported.testFlag(d))
            options.append(optionFor(d));
    if (options.isEmpty())
        options.append(optionFor(Down));
    const Option *chosen = nullptr;
    // The options are in order of preference, so the first that fits wins even if another side has
    // more room.
    for (const Option &op : options)
        if (op.need.width() <= op.room.width() && op.need.height() <= op.room.height()) {
            chosen = &op;
            break;
        }
    if (!chosen) {
        // Nowhere fits: the side that leaves the least of the callout cut off.
        auto loss = [](const Option &op) {
            // Needing 200 by 100 with room for 150 by 80 costs 50 * 100 + 20 * 200 = 9000. The
            // corner missing in both directions counts twice, which is enough for a comparison.
            return qMax(0, op.need.width() - op.room.width()) * op.need.height() +
                   qMax(0, op.need.height() - op.room.height()) * op.need.width();
        };
        chosen = &options.first();
        for (const Option &op : options)
            if (loss(op) < loss(*chosen))
                chosen = &op;
    }
    m_direction = chosen->d;
    const QSize a = arrowSize(m_direction);
    // Cut down to the room there is. Room can be negative when the origin lies beyond the padding,
    // and then the size is 0.
    const int w = qMax(0, qMin(chosen->need.width(), chosen->room.width()));
    const int h = qMax(0, qMin(chosen->need.height(), chosen->room.height()));
    QRect g(0, 0, w, h);
    const QPoint oc = o.center();
    switch (m_direction) {
    case Down:
        // Centred on the origin, then pushed back inside the area. With columns 8 to 591 free, a
        // width of 200 and an origin centre of 570, the wanted 470 becomes 392. The inner qMax
        // keeps the upper bound from falling below the lower one, as qBound requires.
        g.moveTopLeft({qBound(area.left(), oc.x() - w / 2, qMax(area.left(), area.right() + 1 - w)),
                       o.y() + o.height()});
        break;
    case Up:
        g.moveTopLeft(
            {qBound(area.left(), oc.x() - w / 2, qMax(area.left(), area.right() + 1 - w)), o.y() - h});
        break;
    case Right:
        g.moveTopLeft(
            {o.x() + o.width(), qBound(area.top(), oc.y() - h / 2, qMax(area.top(), area.bottom() + 1 - h))});
        break;
    default:
        g.moveTopLeft(
            {o.x() - w, qBound(area.top(), oc.y() - h / 2, qMax(area.top(), area.bottom() + 1 - h))});
        break;
    }
    // Background and arrow in callout coordinates; the arrow points at the origin's centre.
    QRect bg(0, 0, w, h);
    switch (m_direction) {
    case Down:
        bg.setTop(a.height());
        // Continuing that example, a 24 wide arrow starts at 570 - 392 - 12 = 166, so it still
        // points at the origin although the callout was shifted. The bound keeps it within the
        // callout's width.
        m_arrowRect = QRect(qBound(0, oc.x() - g.x() - a.width() / 2, qMax(0, w - a.width())), 0, a.width(),
                            a.height());
        break;
    case Up:
        // With a height of 100 and an arrow 12 high, the background covers rows 0 to 87 and the
        // arrow rows 88 to 99.
        bg.setBottom(h - 1 - a.height());
        m_arrowRect = QRect(qBound(0, oc.x() - g.x() - a.width() / 2, qMax(0, w - a.width())), h - a.height(),
                            a.width(), a.height());
        break;
    case Right:
        bg.setLeft(a.width());
        m_arrowRect = QRect(0, qBound(0, oc.y() - g.y() - a.height() / 2, qMax(0, h - a.height())), a.width(),
                            a.height());
        break;
    default:
        bg.setRight(w - 1 - a.width());
        m_arrowRect =
            QRect(w - a.width(), qBound(0, oc.y() - g.y() - a.height() / 2, qMax(0, h - a.height())),
                  a.width(), a.height());
        break;
    }
    m_backgroundRect = bg;
    // While closed only the size is applied; the position follows when open() calls this again.
    if (m_open)
        setGeometry(g);
    else
        resize(g.size());
    if (m_content)
        m_content->setGeometry(bg.adjusted(m_pad[3], m_pad[0], -m_pad[1], -m_pad[2]));
    update();
    m_positioning = false;
}

void Callout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal alpha = Kit::effectiveAlpha(this);
    Kit::drawSkin(p, m_backgroundRect, m_background, alpha);
    if (m_arrowRect.isEmpty())
        return;
    // The same index that arrowSize() measured with, so the skin matches m_arrowRect.
    const Skin &arrow = m_arrows[sideIndex(m_direction)];
    if (arrow.kind == Skin::Image && !arrow.texture.isNull()) {
        Kit::drawSkin(p, m_arrowRect, arrow, alpha);
        return;
    }
    // Fallback arrow: a triangle in the arrow's or the background's colour.
    QColor c = arrow.kind == Skin::Fill
                   ? arrow.fill
                   : (m_background.kind == Skin::Fill ? m_background.fill : QColor(Qt::white));
    const QRectF r = m_arrowRect;
    QPainterPath path;
    switch (m_direction) {
    case Down:
        // QRectF::bottom() is already the edge below the last row. A 24 by 12 arrow at (166, 0)
        // gives the corners (166, 13), (178, 0) and (191, 13), so its base overlaps the background
        // by one row.
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.center().x(), r.top());
        path.lineTo(r.right() + 1, r.bottom() + 1);
        break;
    case Up:
        path.moveTo(r.left(), r.top());
        path.lineTo(r.center().x(), r.bottom() + 1);
        path.lineTo(r.right() + 1, r.top());
        break;
    case Right:
        path.moveTo(r.right() + 1, r.top());
        path.lineTo(r.left(), r.center().y());
        path.lineTo(r.right() + 1, r.bottom() + 1);
        break;
    default:
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right() + 1, r.center().y());
        path.lineTo(r.left(), r.bottom() + 1);
        break;
    }
    path.closeSubpath();
    // drawSkin() is given the alpha as an argument, but fillPath() takes none, so it is set on the
    // painter.
    p.setOpacity(alpha);
    p.fillPath(path, c);
}
