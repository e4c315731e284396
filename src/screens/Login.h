#pragma once

#include "kit/Screen.h"

class Button;
class Image;
class Label;
class LayoutGroup;
class TextInput;

// The login screen ("login" of the root navigator): customer account, user name and password in a centred
// column. The customer and user inputs write into the model at every change; sending stores the password's
// SHA-256 digest and starts the server lookup.
class Login : public Screen
{
    Q_OBJECT
public:
    static inline const QString PRODUCT_NAME = QStringLiteral("Boothwise");

    explicit Login(QWidget *parent = nullptr);
    ~Login() override;

    // Sends the login, as the login button and the password input's return key do.
    void send();

    // The controls, for the shell's tests and tools.
    TextInput *customerInput() const { return m_customer; }
    TextInput *userInput() const { return m_user; }
    TextInput *passwordInput() const { return m_password; }
    Button *loginButton() const { return m_login; }

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutColumn();

    LayoutGroup *m_column = nullptr;
    Image *m_logo = nullptr;
    Label *m_appName = nullptr;
    Label *m_version = nullptr;
    TextInput *m_customer = nullptr;
    TextInput *m_user = nullptr;
    TextInput *m_password = nullptr;
    Button *m_login = nullptr;
};
