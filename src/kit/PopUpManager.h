#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <functional>

class QWidget;
class PopUpTouchWatcher;

// Pop-ups live on an overlay layer inside the window: a child widget of the stage root, covering it and
// kept above its other children (never a top-level window of its own). The stage root is the widget set
// with setRoot() (the application's root widget); without one, the active window, else the first visible
// top-level widget. Geometry of pop-ups is in stage coordinates.
//
// A modal pop-up gets a backdrop below it, stretched over the stage, that swallows touches: a tap on it
// does nothing. Pop-ups stack in the order they were added. Centred pop-ups stay centred when they or the
// stage change size. A pop-up that is deleted or given another parent leaves the layer by itself, taking its
// backdrop with it. The layer lets touches outside non-modal pop-ups through to the screens.
class PopUpManager : public QObject
{
    Q_OBJECT
public:
    // Makes a new backdrop widget (the manager owns it and stretches it over the stage).
    using BackdropFactory = std::function<QWidget *()>;

    static PopUpManager *instance();

    static void setRoot(QWidget *root);
    static QWidget *root();
    // The overlay layer of the current root, created on demand (null without a root).
    static QWidget *layer();
    // The size of the stage root (empty without one).
    static QSize stageSize();

    // Adds `popUp` on top. A pop-up without an explicit size takes its size hint (and follows it). A
    // `backdrop` factory overrides the global one for this pop-up. Adding a pop-up again only raises it.
    static void addPopUp(QWidget *popUp, bool modal = true, bool centered = true,
                         BackdropFactory backdrop = {});
    // Takes `popUp` off the layer (it loses its parent), or deletes it (deferred) when `dispose` is set.
    // Does nothing for a widget that is not a pop-up.
    static void removePopUp(QWidget *popUp, bool dispose = false);
    static bool isPopUp(const QWidget *w);
    static bool isModalPopUp(const QWidget *w);
    // True for a pop-up with no modal pop-up above it.
    static bool isTopLevelPopUp(const QWidget *w);
    static void centerPopUp(QWidget *popUp);
    // True when `o` is a pop-up, lies inside one, or is part of the layer (a backdrop): tells touches on
    // pop-ups from touches on screens.
    static bool isInPopUp(const QObject *o);
    // The pop-up that `o` is or lies inside (null for screens and backdrops).
    static QWidget *popUpContaining(const QObject *o);
    // For pop-ups that close on a touch outside them, from a touchBegan() handler: true when `popUp` had no
    // modal pop-up above it when the touch began and `target` is neither inside it nor inside a pop-up
    // above it. Judged on the stack as it was when the touch began, so one touch closes one level only,
    // whatever order the handlers run in.
    static bool isTouchOutside(const QWidget *popUp, const QWidget *target);
    // All pop-ups, bottom first.
    static QList<QWidget *> popUps();
    static int popUpCount();

    // The backdrop of modal pop-ups (the theme sets it once). Without one, black at alpha 0.25.
    static void setBackdropFactory(BackdropFactory factory);
    static BackdropFactory backdropFactory();
    // A factory of plain rectangles in one colour (low 24 bits) at an alpha.
    static BackdropFactory colorBackdrop(quint32 rgb, qreal alpha);

signals:
    void popUpAdded(QWidget *popUp);
    void popUpRemoved(QWidget *popUp);
    // Every press (mouse or touch) anywhere in the application, before the target sees it. Watchers tell
    // pop-ups from screens with isInPopUp(target).
    void touchBegan(QWidget *target, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend class PopUpTouchWatcher;
    explicit PopUpManager(QObject *parent);
    void snapshotForTouch();
    struct Record
    {
        QPointer<QWidget> popUp;
        QPointer<QWidget> backdrop;
        QPointer<QWidget> layer;
        bool modal = false;
        bool centered = false;
        bool autoSize = false;
        QSize autoSizeValue;
    };
    int indexOf(const QWidget *w) const;
    QWidget *layerFor(QWidget *root);
    void forget(int index, bool dispose);
    void updateLayer(QWidget *layer);
    void layerResized(QWidget *layer);
    void center(Record &r);
    void fitToHint(Record &r);

    QPointer<QWidget> m_root;
    QList<Record> m_records;
    BackdropFactory m_backdropFactory;
    QObject *m_touchWatcher = nullptr;
    // The stack when the current touch began, bottom first, with the modal flags.
    QList<QPair<QPointer<QWidget>, bool>> m_touchStack;
};
