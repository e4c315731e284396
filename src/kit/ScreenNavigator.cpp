/*
 * Swaps screens inside one widget and animates the change. show() settles any earlier transition,
 * builds the new screen, makes it active and keeps the old one as the leaving screen until it is
 * disposed. Deferred callbacks carry the value m_serial had when they were made; show() and
 * clear() raise it, so a callback from an earlier call finds a mismatch and does nothing. The
 * kitDisposed property marks a screen whose disposal has begun, so the navigator calls its dispose
 * hook once.
 */
#include "kit/ScreenNavigator.h"

#include "kit/Screen.h"
#include "kit/Tween.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QVariantAnimation>

ScreenNavigator::ScreenNavigator(QWidget *parent) : KitBase<QWidget>(parent)
{
    watchParent();
}

ScreenNavigator::~ScreenNavigator()
{
    if (m_transition)
        m_transition->stop();
    // The screens go with the navigator as its children; they still get their dispose hook first.
    for (QWidget *w : {m_leaving.data(), m_active.data()})
        if (auto *s = qobject_cast<Screen *>(w); s && !s->property("kitDisposed").toBool()) {
            // The mark is set before the hook runs, so a nested disposal of the same screen
            // returns at once.
            s->setProperty("kitDisposed", true);
            s->dispose();
        }
}

void ScreenNavigator::watchParent()
{
    if (Kit::watchParent(this, m_watchedParent))
        fillParent();
}

void ScreenNavigator::fillParent()
{
    // A parent with a layout places the navigator itself; setting the geometry here would compete
    // with that layout.
    if (QWidget *p = parentWidget(); p && !p->layout())
        setGeometry(p->rect());
}

bool ScreenNavigator::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange)
        watchParent();
    return KitBase<QWidget>::event(e);
}

bool ScreenNavigator::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_watchedParent && e->type() == QEvent::Resize)
        fillParent();
    return KitBase<QWidget>::eventFilter(watched, e);
}

void ScreenNavigator::resizeEvent(QResizeEvent *e)
{
    KitBase<QWidget>::resizeEvent(e);
    for (QWidget *w : {m_leaving.data(), m_active.data()})
        if (w) {
            w->resize(size());
            // During a transition the tween owns the position, so only the size follows;
            // finishTransition() puts the active screen at the origin.
            if (!m_transition)
                w->move(0, 0);
        }
}

void ScreenNavigator::addScreen(const QString &id, Factory factory, const QVariantMap &properties)
{
    m_entries.insert(id, Entry{std::move(factory), properties});
}

void ScreenNavigator::removeScreen(const QString &id)
{
    // Clearing comes first, so handlers of changed() still find the id registered while no screen
    // is active.
    if (id == m_activeID)
        clear();
    m_entries.remove(id);
}

QVariantMap ScreenNavigator::properties(const QString &id) const
{
    return m_entries.value(id).properties;
}

void ScreenNavigator::setProperties(const QString &id, const QVariantMap &properties)
{
    auto it = m_entries.find(id);
    if (it != m_entries.end())
        it->properties = properties;
}

void ScreenNavigator::dispose(QWidget *screen)
{
    if (!screen || screen->property("kitDisposed").toBool())
        return;
    screen->setProperty("kitDisposed", true);
    if (auto *s = qobject_cast<Screen *>(screen))
        s->dispose();
    screen->hide();
    // Deferred: the screen may be inside one of its own handlers right now.
    screen->deleteLater();
}

// Brings a running transition to its end state without emitting transitionComplete(). Also the
// normal end path: the tween's completion callback calls it, and clear() and show() call it before
// they change the active screen.
void ScreenNavigator::finishTransition()
{
    if (m_transition) {
        m_transition->stop();
        m_transition->deleteLater();
        m_transition = nullptr;
    }
    m_transitionPending = false;
    if (m_active) {
        // Removing the effect also deletes it, so a screen caught in mid-fade is fully opaque
        // again.
        m_active->setGraphicsEffect(nullptr);
        m_active->move(0, 0);
    }
    if (m_leaving) {
        dispose(m_leaving);
        m_leaving = nullptr;
    }
}

QWidget *ScreenNavigator::show(const QString &id)
{
    auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd()) {
        qWarning("ScreenNavigator: no screen is registered under \"%s\"", qPrintable(id));
        return nullptr;
    }
    if (id == m_activeID && m_active)
        return m_active;
    finishTransition();
    const int serial = ++m_serial;
    // A copy, because the factory or a handler run below may add or remove entries and so
    // invalidate the iterator.
    const Entry entry = *it;
    QWidget *screen = entry.factory ? entry.factory() : nullptr;
    // On failure the previous screen stays active, since m_active and m_activeID have not been
    // touched yet.
    if (!screen) {
        qWarning("ScreenNavigator: the factory of \"%s\" made no screen", qPrintable(id));
        return nullptr;
    }
    if (auto *s = qobject_cast<Screen *>(screen)) {
        s->m_navigator = this;
        s->m_screenID = id;
        s->setScreenProperties(entry.properties);
    } else {
        for (auto p = entry.properties.constBegin(); p != entry.properties.constEnd(); ++p)
            screen->setProperty(p.key().toUtf8().constData(), p.value());
    }

    // The new state is in place before the screen is parented and initialised, so code run from
    // there already sees it as active. The old screen stays visible but no longer takes the mouse.
    QWidget *old = m_active;
    m_activeID = id;
    m_active = screen;
    m_leaving = old;
    if (old)
        old->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Initialise and lay out before the screen moves in.
    screen->setParent(this);
    screen->setGeometry(rect());
    screen->ensurePolished();
    if (auto *st = dynamic_cast<StyleTarget *>(screen))
        st->ensureInitialized();
    if (screen->layout())
        screen->layout()->activate();
    const bool run = m_duration > 0 && m_transitionKind != Transition::None;
    // Offset the new screen starts from; the old one leaves towards its negative. With SlideLeft
    // and a width of 400 the new screen starts at x = 400 and the old one ends at x = -400; a
    // quarter of the way they stand at 300 and -100.
    QPoint start(0, 0);
    switch (m_transitionKind) {
    case Transition::SlideLeft:
        start = QPoint(width(), 0);
        break;
    case Transition::SlideRight:
        start = QPoint(-width(), 0);
        break;
    case Transition::SlideUp:
        start = QPoint(0, height());
        break;
    case Transition::SlideDown:
        start = QPoint(0, -height());
        break;
    default:
        break;
    }
    QPointer<QGraphicsOpacityEffect> effect;
    if (run && m_transitionKind == Transition::Fade) {
        // Only the incoming screen fades. It is raised above the old one, which stays opaque
        // beneath it until disposal.
        effect = new QGraphicsOpacityEffect(screen);
        effect->setOpacity(0);
        screen->setGraphicsEffect(effect);
    } else if (run) {
        screen->move(start);
    }
    screen->show();
    screen->raise();
    if (!screen->isVisible() && screen->testAttribute(Qt::WA_PendingResizeEvent)) {
        // The navigator itself is not shown yet: lay the screen out now all the same.
        QResizeEvent re(screen->size(), QSize());
        QCoreApplication::sendEvent(screen, &re);
        screen->setAttribute(Qt::WA_PendingResizeEvent, false);
    }

    // Set before changed() is emitted, so isTransitionActive() is already true inside its
    // handlers, even when no animation will run.
    m_transitionPending = true;
    emit changed();
    if (serial != m_serial)
        return screen; // a handler of changed() moved on already

    if (!run) {
        if (m_leaving) {
            dispose(m_leaving);
            m_leaving = nullptr;
        }
        // Waits for the event loop, so the caller has the returned screen before
        // transitionComplete() arrives.
        QTimer::singleShot(0, this, [this, serial]() {
            if (serial != m_serial || !m_transitionPending)
                return;
            m_transitionPending = false;
            emit transitionComplete();
        });
        return screen;
    }

    // Guarded pointers, because either screen can be deleted while the tween still runs.
    QPointer<QWidget> incoming = screen;
    QPointer<QWidget> outgoing = old;
    const QPoint end = -start;
    m_transition = Tween::tween(
        this, 0.0, 1.0, m_duration,
        [incoming, outgoing, effect, start, end](const QVariant &v) {
            const qreal t = v.toReal();
            if (effect)
                effect->setOpacity(t);
            else {
                if (incoming)
                    incoming->move(start * (1.0 - t));
                if (outgoing)
                    outgoing->move(end * t);
            }
        },
        [this, serial]() {
            if (serial != m_serial)
                return;
            // Cleared first, so finishTransition() does not stop and delete the tween from inside
            // its own completion callback.
            m_transition = nullptr;
            finishTransition();
            emit transitionComplete();
        },
        m_transitionKind == Transition::Fade ? QEasingCurve::Linear : QEasingCurve::OutCubic);
    return screen;
}

void ScreenNavigator::clear()
{
    // Disposes a screen that is still leaving before the active one goes.
    finishTransition();
    ++m_serial;
    if (m_active)
        dispose(m_active);
    m_active = nullptr;
    const bool had = !m_activeID.isEmpty();
    m_activeID.clear();
    // A clear with no active id stays silent.
    if (had)
        emit changed();
}
