#pragma once

#include "kit/Callout.h"
#include "kit/PopUpContentManager.h"

// Shows a picker's content in a callout pointing at the picker (the source). The content goes back to the
// parent it had before open() when the callout closes (by close(), a tap outside, or the content's owner);
// the manager never deletes it.
class CalloutPopUpContentManager : public PopUpContentManager
{
    Q_OBJECT
public:
    explicit CalloutPopUpContentManager(QObject *parent = nullptr);
    ~CalloutPopUpContentManager() override;

    // Opening while open is logged and ignored.
    void open(QWidget *content, QWidget *source) override;
    void close() override;
    bool isOpen() const override { return bool(m_callout); }

    Callout::Directions directions() const { return m_directions; }
    void setDirections(Callout::Directions d) { m_directions = d; }
    bool isModal() const { return m_modal; }
    void setModal(bool modal) { m_modal = modal; }
    Callout *callout() const { return m_callout; }

private:
    void calloutClosed();

    QPointer<Callout> m_callout;
    QPointer<QWidget> m_contentParent;
    Callout::Directions m_directions = Callout::Any;
    bool m_modal = true;
};
