/*
 * Keeps a stack of pop-up widgets on an overlay child of the stage root, with a backdrop under
 * each modal one. addPopUp() records a widget, moves it onto the layer and shows it; forget()
 * undoes this for removePopUp() and for pop-ups that leave by themselves. m_records, bottom first,
 * is the shared state from which updateLayer() derives the layer's visibility and mask, and
 * eventFilter() keeps sizes, centring and mask current afterwards. Separately, an application-wide
 * filter snapshots the stack at a new press before it emits touchBegan(), and isTouchOutside()
 * judges by that snapshot.
 */
#include "kit/PopUpManager.h"

#include "kit/Texture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTouchEvent>
#include <QWidget>

namespace {

// Set on a stage root and holds its layer, so layerFor() finds the layer again; the second
// property marks the layer widget itself.
const char *const LAYER_PROPERTY = "kitPopUpLayer";
const char *const IS_LAYER_PROPERTY = "kitIsPopUpLayer";

// A plain rectangle that takes every touch, so nothing below a modal pop-up can be reached.
class ColorBackdrop : public QWidget
{
public:
    ColorBackdrop(const QColor &color) : m_color(color)
    {
        setAttribute(Qt::WA_NoMousePropagation);
        setAccessibleName(QStringLiteral("backdrop"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent *e) override { e->accept(); }

private:
    QColor m_color;
};

} // namespace

// Reports every press in the application, before its target sees it.
class PopUpTouchWatcher : public QObject
{
public:
    PopUpTouchWatcher(PopUpManager *manager) : QObject(manager), m_manager(manager)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::TouchBegin)
            return false;
        // Presses that no widget takes travel up the parents and pass here again; a touch and the mouse
        // press made from it share a timestamp.
        const auto *ie = static_cast<QInputEvent *>(e);
        // Objects that are not widgets are passed over without storing the time, so the later
        // delivery to the widget still counts. A touch stamped 5000 is reported once; the mouse
        // press made from it, also 5000, is dropped. m_seen lets a first press stamped 0 through.
        if (!watched->isWidgetType() || (m_seen && ie->timestamp() == m_lastTime))
            return false;
        m_seen = true;
        m_lastTime = ie->timestamp();
        // Stays (0, 0) for a touch event without points.
        QPoint global;
        if (e->type() == QEvent::MouseButtonPress)
            global = static_cast<QMouseEvent *>(e)->globalPosition().toPoint();
        else if (const auto *te = static_cast<QTouchEvent *>(e); !te->points().isEmpty())
            global = te->points().first().globalPosition().toPoint();
        // Must come before the signal: a handler may remove pop-ups, and the handlers after it
        // still need the stack as it was.
        m_manager->snapshotForTouch();
        emit m_manager->touchBegan(static_cast<QWidget *>(watched), global);
        return false;
    }

private:
    PopUpManager *m_manager;
    quint64 m_lastTime = 0;
    bool m_seen = false;
};

PopUpManager::PopUpManager(QObject *parent) : QObject(parent), m_touchWatcher(new PopUpTouchWatcher(this)) {}

PopUpManager *PopUpManager::instance()
{
    // The manager is a child of the application and dies with it; the QPointer then reads null
    // instead of dangling.
    static QPointer<PopUpManager> manager;
    if (!manager && qApp)
        manager = new PopUpManager(qApp);
    return manager;
}

void PopUpManager::setRoot(QWidget *root)
{
    // Only later additions use the new root; pop-ups already shown stay on the layer they were
    // added to.
    instance()->m_root = root;
}

QWidget *PopUpManager::root()
{
    PopUpManager *m = instance();
    if (m->m_root)
        return m->m_root;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && w->windowType() != Qt::ToolTip &&
            w->windowType() != Qt::Popup)
            return w;
    return nullptr;
}

QWidget *PopUpManager::layer()
{
    QWidget *r = root();
    return r ? instance()->layerFor(r) : nullptr;
}

QSize PopUpManager::stageSize()
{
    QWidget *r = root();
    return r ? r->size() : QSize();
}

QWidget *PopUpManager::layerFor(QWidget *r)
{
    // One layer per root: it is made on the first call and found through the root's property from
    // then on.
    auto *existing = qobject_cast<QWidget *>(r->property(LAYER_PROPERTY).value<QObject *>());
    if (existing)
        return existing;
    auto *l = new QWidget(r);
    l->setObjectName(QStringLiteral("kitPopUpLayer"));
    l->setProperty(IS_LAYER_PROPERTY, true);
    l->setGeometry(r->rect());
    // Stays hidden until updateLayer() finds a pop-up on it.
    l->hide();
    r->setProperty(LAYER_PROPERTY, QVariant::fromValue<QObject *>(l));
    r->installEventFilter(this);
    l->installEventFilter(this);
    return l;
}

int PopUpManager::indexOf(const QWidget *w) const
{
    // Without this check a null argument would match a record whose pop-up has been deleted, since
    // its QPointer is null too.
    if (!w)
        return -1;
    for (int i = 0; i < m_records.size(); ++i)
        if (m_records.at(i).popUp == w)
            return i;
    return -1;
}

void PopUpManager::addPopUp(QWidget *popUp, bool modal, bool centered, BackdropFactory backdrop)
{
    PopUpManager *m = instance();
    if (!popUp || !m)
        return;
    // The backdrop is raised first so that it ends up directly below its pop-up. The other
    // arguments are ignored for a pop-up that is already on the stack.
    if (const int i = m->indexOf(popUp); i >= 0) {
        if (m->m_records[i].backdrop)
            m->m_records[i].backdrop->raise();
        popUp->raise();
        return;
    }
    // Pop-ups that went away with their whole stage left no ChildRemoved behind.
    m->m_records.removeIf([](const Record &r) {
        if (r.popUp)
            return false;
        if (r.backdrop)
            r.backdrop->deleteLater();
        return true;
    });
    QWidget *r = root();
    if (!r) {
        qWarning("PopUpManager: no stage root to add a pop-up to");
        return;
    }
    QWidget *l = m->layerFor(r);
    Record rec;
    rec.popUp = popUp;
    rec.layer = l;
    rec.modal = modal;
    rec.centered = centered;
    // Has to be read before fitToHint(), whose resize() sets this same attribute.
    rec.autoSize = !popUp->testAttribute(Qt::WA_Resized);
    if (modal) {
        // The argument wins over the global factory; black at 0.25 steps in when there is neither,
        // or when the chosen factory returns null.
        BackdropFactory f = backdrop ? backdrop : m->m_backdropFactory;
        QWidget *b = f ? f() : nullptr;
        if (!b)
            b = colorBackdrop(0x000000, 0.25)();
        b->setParent(l);
        b->setAttribute(Qt::WA_NoMousePropagation);
        b->setGeometry(l->rect());
        // setParent() hides a widget, so it has to be shown again; the same holds for the pop-up
        // below.
        b->show();
        b->raise();
        rec.backdrop = b;
    }
    // Recorded before reparenting, so the layer's child events already know the pop-up.
    m->m_records.append(rec);
    popUp->setParent(l);
    m->fitToHint(m->m_records.last());
    popUp->installEventFilter(m);
    popUp->show();
    popUp->raise();
    if (centered)
        m->center(m->m_records.last());
    m->updateLayer(l);
    emit m->popUpAdded(popUp);
}

void PopUpManager::removePopUp(QWidget *popUp, bool dispose)
{
    PopUpManager *m = instance();
    const int i = m ? m->indexOf(popUp) : -1;
    if (i < 0)
        return;
    m->forget(i, dispose);
}

void PopUpManager::forget(int index, bool dispose)
{
    // Taken out of the list first, so the events that hiding and reparenting set off find no
    // record and cannot remove the pop-up a second time.
    Record rec = m_records.takeAt(index);
    if (rec.backdrop) {
        rec.backdrop->hide();
        rec.backdrop->deleteLater();
    }
    QWidget *popUp = rec.popUp;
    // Null when the pop-up left by itself: eventFilter() clears the pointer beforehand, so only
    // the backdrop and the layer are handled here and the signal below carries null.
    if (popUp) {
        popUp->removeEventFilter(this);
        popUp->hide();
        if (dispose)
            popUp->deleteLater();
        else if (popUp->parentWidget() == rec.layer)
            popUp->setParent(nullptr);
    }
    if (rec.layer)
        updateLayer(rec.layer);
    emit popUpRemoved(popUp);
}

bool PopUpManager::isPopUp(const QWidget *w)
{
    return instance() && instance()->indexOf(w) >= 0;
}

bool PopUpManager::isModalPopUp(const QWidget *w)
{
    const int i = instance() ? instance()->indexOf(w) : -1;
    return i >= 0 && instance()->m_records.at(i).modal;
}

bool PopUpManager::isTopLevelPopUp(const QWidget *w)
{
    PopUpManager *m = instance();
    const int i = m ? m->indexOf(w) : -1;
    if (i < 0)
        return false;
    // Only modal pop-ups higher up count. With A, modal B and C added in that order, A gives false
    // while B and C give true.
    for (int j = i + 1; j < m->m_records.size(); ++j)
        if (m->m_records.at(j).modal && m->m_records.at(j).popUp)
            return false;
    return true;
}

void PopUpManager::centerPopUp(QWidget *popUp)
{
    PopUpManager *m = instance();
    const int i = m ? m->indexOf(popUp) : -1;
    if (i >= 0) {
        m->center(m->m_records[i]);
        return;
    }
    // A widget that is not on the stack is centred in its parent instead.
    if (popUp && popUp->parentWidget()) {
        const QSize s = popUp->parentWidget()->size();
        popUp->move(qRound((s.width() - popUp->width()) / 2.0), qRound((s.height() - popUp->height()) / 2.0));
    }
}

void PopUpManager::fitToHint(Record &r)
{
    if (!r.autoSize || !r.popUp)
        return;
    // Applies the style first, because fonts and margins set by it can change the hint.
    r.popUp->ensurePolished();
    QSize s = r.popUp->sizeHint();
    if (!s.isValid())
        s = r.popUp->childrenRect().size();
    // The maximum is applied last: a hint of 300x80 with minimum 0x100 and maximum 250x500 gives
    // 250x100. The value is stored before resize(), because the Resize handler compares the new
    // size with it.
    r.autoSizeValue = s.expandedTo(r.popUp->minimumSize()).boundedTo(r.popUp->maximumSize());
    r.popUp->resize(r.autoSizeValue);
}

void PopUpManager::center(Record &r)
{
    if (!r.popUp || !r.layer)
        return;
    const QSize s = r.layer->size();
    // In a layer 400 wide, a pop-up 101 wide goes to x = qRound(149.5) = 150.
    r.popUp->move(qRound((s.width() - r.popUp->width()) / 2.0),
                  qRound((s.height() - r.popUp->height()) / 2.0));
}

bool PopUpManager::isInPopUp(const QObject *o)
{
    if (!o || !o->isWidgetType())
        return false;
    // Looks for the layer's mark, not for a record, so backdrops count as well.
    for (auto *w = static_cast<const QWidget *>(o); w; w = w->parentWidget())
        if (w->property(IS_LAYER_PROPERTY).toBool())
            return true;
    return false;
}

QWidget *PopUpManager::popUpContaining(const QObject *o)
{
    PopUpManager *m = instance();
    if (!m || !o || !o->isWidgetType())
        return nullptr;
    for (auto *w = static_cast<const QWidget *>(o); w; w = w->parentWidget())
        if (const int i = m->indexOf(w); i >= 0)
            return m->m_records.at(i).popUp;
    return nullptr;
}

void PopUpManager::snapshotForTouch()
{
    m_touchStack.clear();
    for (const Record &r : std::as_const(m_records))
        if (r.popUp)
            m_touchStack.append({r.popUp, r.modal});
}

// Example: modal B lies above A and the touch lands on B's backdrop. B gets true, as the backdrop
// is a child of the layer and not of B; A gets false, even if a handler has removed B by then.
bool PopUpManager::isTouchOutside(const QWidget *popUp, const QWidget *target)
{
    PopUpManager *m = instance();
    if (!m || !popUp)
        return false;
    const auto &stack = m->m_touchStack;
    int at = -1;
    for (int i = 0; i < stack.size(); ++i)
        if (stack.at(i).first == popUp)
            at = i;
    // Not on the stack when the touch began, so a pop-up opened by this very press is not closed
    // by it.
    if (at < 0)
        return false;
    for (int i = at + 1; i < stack.size(); ++i)
        if (stack.at(i).second)
            return false; // a modal pop-up lay above it
    for (const QWidget *w = target; w; w = w->parentWidget()) {
        if (w == popUp)
            return false;
        for (int i = at + 1; i < stack.size(); ++i)
            if (stack.at(i).first == w)
                return false; // inside a pop-up above it
    }
    return true;
}

QList<QWidget *> PopUpManager::popUps()
{
    QList<QWidget *> out;
    if (PopUpManager *m = instance())
        for (const Record &r : m->m_records)
            if (r.popUp)
                out.append(r.popUp);
    return out;
}

int PopUpManager::popUpCount()
{
    return int(popUps().size());
}

void PopUpManager::setBackdropFactory(BackdropFactory factory)
{
    // Used when a modal pop-up is added; backdrops already on the layer stay as they are.
    instance()->m_backdropFactory = std::move(factory);
}

PopUpManager::BackdropFactory PopUpManager::backdropFactory()
{
    return instance()->m_backdropFactory;
}

PopUpManager::BackdropFactory PopUpManager::colorBackdrop(quint32 rgb, qreal alpha)
{
    QColor c = Kit::rgb24(rgb);
    // Alpha is clamped to 0..1, so 1.5 becomes 1. The factory holds a copy of the colour and makes
    // a new widget without a parent on every call; addPopUp() gives it one.
    c.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return [c]() -> QWidget * { return new ColorBackdrop(c); };
}

// Recomputes everything from m_records, so it can be called after any change. For the first pop-up
// the layer is still hidden, nothing in it counts as visible and the mask is cleared; showing the
// layer then sends the pop-up a Show event, and eventFilter() calls this again to set the real
// mask.
void PopUpManager::updateLayer(QWidget *l)
{
    bool modal = false;
    QRegion region;
    bool any = false;
    for (const Record &r : std::as_const(m_records)) {
        if (r.layer != l || !r.popUp)
            continue;
        any = true;
        // A visible backdrop needs the whole layer, so it rules out a mask, whatever non-modal
        // pop-ups are there too.
        if (r.backdrop && r.backdrop->isVisible())
            modal = true;
        if (r.popUp->isVisible())
            region += r.popUp->geometry();
    }
    if (!any) {
        l->clearMask();
        l->hide();
        return;
    }
    // Outside non-modal pop-ups the layer must not catch touches meant for the screens.
    if (modal || region.isEmpty())
        l->clearMask();
    else
        l->setMask(region);
    l->show();
    l->raise();
}

void PopUpManager::layerResized(QWidget *l)
{
    for (Record &r : m_records) {
        if (r.layer != l)
            continue;
        if (r.backdrop)
            r.backdrop->setGeometry(l->rect());
        // Done before updateLayer(), which builds the mask from the final positions.
        if (r.centered)
            center(r);
    }
    updateLayer(l);
}

bool PopUpManager::eventFilter(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::Resize:
        if (watched->property(IS_LAYER_PROPERTY).toBool()) {
            layerResized(static_cast<QWidget *>(watched));
        } else if (auto *l = qobject_cast<QWidget *>(watched->property(LAYER_PROPERTY).value<QObject *>())) {
            // The layer's own Resize event then leads to layerResized(), which stretches backdrops
            // and centres pop-ups.
            l->setGeometry(static_cast<QWidget *>(watched)->rect()); // the stage root
        } else if (const int i = indexOf(qobject_cast<QWidget *>(watched)); i >= 0) {
            Record &r = m_records[i];
            // If fitToHint() chose 300x200 and the pop-up is now 320x200, someone else resized it,
            // and later changes of its hint are ignored.
            if (r.popUp->size() != r.autoSizeValue)
                r.autoSize = false; // sized by its owner from now on
            if (r.centered)
                center(r);
            if (r.layer)
                updateLayer(r.layer);
        }
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        // The mask follows the geometry and visibility of the pop-ups, so each of these events can
        // make it out of date.
        if (const int i = indexOf(qobject_cast<QWidget *>(watched)); i >= 0 && m_records.at(i).layer)
            updateLayer(m_records.at(i).layer);
        break;
    case QEvent::ChildAdded:
        // Keep the layer above children that the root gains later.
        if (auto *l = qobject_cast<QWidget *>(watched->property(LAYER_PROPERTY).value<QObject *>())) {
            // Raised from the event loop because the new child may still be under construction at
            // this point. The guard covers a layer that is deleted meanwhile; a hidden layer is
            // skipped, as updateLayer() raises it when showing it.
            QPointer<QWidget> guard = l;
            QTimer::singleShot(0, l, [guard]() {
                if (guard && guard->isVisible())
                    guard->raise();
            });
        }
        break;
    case QEvent::ChildRemoved:
        if (watched->property(IS_LAYER_PROPERTY).toBool()) {
            // Compared by address only: the child may be half destroyed.
            QObject *child = static_cast<QChildEvent *>(e)->child();
            for (int i = 0; i < m_records.size(); ++i)
                if (m_records.at(i).popUp.data() == child || !m_records.at(i).popUp) {
                    // Keeps forget() from calling into a widget that is being destroyed or already
                    // belongs to another parent.
                    m_records[i].popUp.clear();
                    forget(i, false);
                    // forget() has changed the list and its signal may have led to more changes,
                    // so the loop must not go on.
                    break;
                }
        }
        break;
    case QEvent::LayoutRequest:
        // A changed size comes back as a Resize event of the pop-up, which centres it and renews
        // the mask.
        if (watched->property(IS_LAYER_PROPERTY).toBool()) {
            // A pop-up's size hint changed: pop-ups that follow their hint take it.
            for (Record &r : m_records)
                if (r.layer == watched)
                    fitToHint(r);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}
