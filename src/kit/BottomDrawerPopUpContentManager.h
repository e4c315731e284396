#pragma once

#include "kit/BottomDrawer.h"
#include "kit/PopUpContentManager.h"

#include <functional>

#include <QAbstractButton>

// Shows a picker's content in a BottomDrawer: a new drawer at every opening, titled with title(), with a
// done button at the right of its title bar (label and style name set by the application) that closes it.
// The content goes back to the parent it had before open() once the drawer has closed; the manager never
// deletes it. Subclasses change the drawer through createDrawer().
class BottomDrawerPopUpContentManager : public PopUpContentManager
{
    Q_OBJECT
public:
    // Makes the done button; the application sets one that builds its kit Button with that style name.
    using ButtonFactory = std::function<QAbstractButton *(const QString &label, const QString &styleName)>;
    static inline const QString ALREADY_OPEN_ERROR = QStringLiteral(
        "Pop-up content is already open. Close the previous content before opening new content.");

    explicit BottomDrawerPopUpContentManager(QObject *parent = nullptr);
    ~BottomDrawerPopUpContentManager() override;

    // Opening while open fails with ALREADY_OPEN_ERROR (logged) and leaves the open pop-up alone.
    void open(QWidget *content, QWidget *source) override;
    void close() override;
    // From open() until closed() (the closing slide included).
    bool isOpen() const override { return bool(m_drawer); }

    bool fillStageHeight() const { return m_fillStageHeight; }
    void setFillStageHeight(bool fill);
    QString doneLabel() const { return m_doneLabel; }
    void setDoneLabel(const QString &label) { m_doneLabel = label; }
    QString doneStyleName() const { return m_doneStyleName; }
    void setDoneStyleName(const QString &name) { m_doneStyleName = name; }
    // An extra style name for the drawer panel (none by default).
    QString panelStyleName() const { return m_panelStyleName; }
    void setPanelStyleName(const QString &name) { m_panelStyleName = name; }
    int topInset() const { return m_topInset; }
    void setTopInset(int inset) { m_topInset = inset; }
    int bottomInset() const { return m_bottomInset; }
    void setBottomInset(int inset) { m_bottomInset = inset; }
    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = qMax(0.0, seconds); }
    QEasingCurve easing() const { return m_easing; }
    void setEasing(const QEasingCurve &easing) { m_easing = easing; }
    bool closeOnTouchOutside() const { return m_closeOnTouchOutside; }
    void setCloseOnTouchOutside(bool close) { m_closeOnTouchOutside = close; }

    // The drawer while open (null otherwise).
    BottomDrawer *drawer() const { return m_drawer; }
    QWidget *source() const { return m_source; }

    static void setButtonFactory(ButtonFactory factory);
    static ButtonFactory buttonFactory();

protected:
    // Builds and configures the drawer of one opening (not yet open, content not yet set).
    virtual BottomDrawer *createDrawer();
    virtual QAbstractButton *createDoneButton();

private:
    void drawerClosed();

    QPointer<BottomDrawer> m_drawer;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_contentParent;
    QPointer<QWidget> m_source;
    bool m_fillStageHeight = false;
    QString m_doneLabel = QStringLiteral("Done");
    QString m_doneStyleName;
    QString m_panelStyleName;
    int m_topInset = 0;
    int m_bottomInset = 0;
    double m_duration = 0.25;
    QEasingCurve m_easing = QEasingCurve::OutCubic;
    bool m_closeOnTouchOutside = true;
};
