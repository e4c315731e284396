#pragma once

#include "kit/Screen.h"

class Image;
class Label;

// Stand-in for the login screen until the real one replaces these files: the logo, the product name
// ("label-appname") and "Version " with the application's version, in a column 512 x SCALE wide centred on
// the screen.
class Login : public Screen
{
    Q_OBJECT
public:
    explicit Login(QWidget *parent = nullptr);
    ~Login() override;

    Label *appNameLabel() const { return m_appName; }
    Label *versionLabel() const { return m_version; }

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutColumn();

    Image *m_logo = nullptr;
    Label *m_appName = nullptr;
    Label *m_version = nullptr;
};
