#pragma once

#include "kit/Screen.h"
#include "utils/XmlUtil.h"

class Button;
class ImageLoader;

// The home screen of customer mode ("home" while customer mode is on): the "customer_cover" picture of the
// asset store over the whole screen, a tap anywhere starts a visitor's lead and opens the editor, and a
// faint button in the top-left corner opens the customer-mode password prompt.
class HomeCustomer : public Screen
{
    Q_OBJECT
public:
    explicit HomeCustomer(QWidget *parent = nullptr);
    ~HomeCustomer() override;

    // The layout page of type "home" handed over by the shell; kept, nothing is read from it.
    void setScreenProperties(const QVariantMap &properties) override;
    XmlElement data() const { return m_data; }

    void newButtonHandler();
    void exitButtonHandler();

    ImageLoader *cover() const { return m_cover; }
    Button *tapArea() const { return m_tapArea; }
    Button *exitButton() const { return m_exit; }

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw();

    XmlElement m_data;
    ImageLoader *m_cover = nullptr;
    Button *m_tapArea = nullptr;
    Button *m_exit = nullptr;
    QMetaObject::Connection m_tapListener;
};
