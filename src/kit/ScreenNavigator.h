#pragma once

#include "kit/Kit.h"

#include <QHash>
#include <QPointer>
#include <QVariantMap>
#include <functional>

#include <QVariantAnimation>

// Shows one screen at a time, filling its parent. Screens are registered by id with a factory and
// properties; show(id) builds a fresh screen, sets the properties on it before it initialises, adds it,
// lets it initialise and lay out, and moves it in with the transition; the screen it leaves is disposed
// (deleted later) once the transition has ended. Disposal is always deferred, so a screen may show another
// screen or clear the navigator from inside its own handlers.
//
// Order of notifications for show(id): activeScreenID() is updated, changed() fires, the transition runs,
// the previous screen is disposed, transitionComplete() fires (queued when the duration is 0). A show()
// during a running transition ends that transition at once (its transitionComplete is dropped).
class ScreenNavigator : public KitBase<QWidget>
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget *()>;
    enum class Transition
    {
        Fade,
        SlideLeft,
        SlideRight,
        SlideUp,
        SlideDown,
        None
    };
    Q_ENUM(Transition)

    explicit ScreenNavigator(QWidget *parent = nullptr);
    ~ScreenNavigator() override;
    QString styleLookupKey() const override { return QStringLiteral("ScreenNavigator"); }

    // Registers (or replaces) an id. The factory returns a new parentless widget each time; a Screen gets
    // the properties through setScreenProperties, any other widget as QObject properties.
    void addScreen(const QString &id, Factory factory, const QVariantMap &properties = {});
    template<class T> void addScreen(const QString &id, const QVariantMap &properties = {})
    {
        addScreen(
            id, []() -> QWidget * { return new T(); }, properties);
    }
    // Forgets an id; when it is active, the screen is cleared first.
    void removeScreen(const QString &id);
    bool has(const QString &id) const { return m_entries.contains(id); }
    QStringList screenIDs() const { return m_entries.keys(); }
    QVariantMap properties(const QString &id) const;
    // Replaces the properties of a registered id (read at the next show). Unknown ids are ignored.
    void setProperties(const QString &id, const QVariantMap &properties);

    // Shows the screen of `id` and returns it. Showing the id that is already active returns the active
    // screen unchanged (clear() first to get a new instance). Unknown ids are ignored (null).
    QWidget *show(const QString &id);
    // Disposes the active screen at once (no transition) and leaves none active.
    void clear();

    QString activeScreenID() const { return m_activeID; }
    QWidget *activeScreen() const { return m_active; }
    bool isTransitionActive() const { return bool(m_transition) || m_transitionPending; }

    Transition transition() const { return m_transitionKind; }
    void setTransition(Transition t) { m_transitionKind = t; }
    double transitionDuration() const { return m_duration; }
    void setTransitionDuration(double seconds) { m_duration = qMax(0.0, seconds); }

signals:
    // The active id changed (show or clear); activeScreenID() already holds the new id.
    void changed();
    // The screen shown last has initialised, been laid out and finished moving in.
    void transitionComplete();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    struct Entry
    {
        Factory factory;
        QVariantMap properties;
    };
    void finishTransition();
    void dispose(QWidget *screen);
    void fillParent();
    void watchParent();

    QPointer<QWidget> m_watchedParent;
    QHash<QString, Entry> m_entries;
    QString m_activeID;
    QPointer<QWidget> m_active;
    QPointer<QWidget> m_leaving;
    QPointer<QVariantAnimation> m_transition;
    bool m_transitionPending = false;
    int m_serial = 0;
    Transition m_transitionKind = Transition::Fade;
    double m_duration = 0.25;
};
