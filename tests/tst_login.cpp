/*
 * Drives the login screen with key and mouse events and checks what reaches the shared Model, the
 * stored secrets and the fake network. Before each case the application state is reset and the
 * model gets a known customer and user; only then is the screen built, because its fields take
 * their first texts from the model. Typing a customer or user changes the model at once, while
 * sending the login leaves a digest in the model's password and starts a lookup.
 */
#include "Model.h"
#include "Theme.h"
#include "components/popups/ServicePopup.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/LayoutGroup.h"
#include "kit/TextInput.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/Http.h"
#include "platform/MemoryProtectedStorage.h"
#include "screens/Login.h"
#include "support/AppState.h"
#include "support/FakeNetwork.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

class TestLogin : public QObject
{
    Q_OBJECT
    FakeNetwork *net = nullptr;
    // Held by pointer so that a case can destroy the screen and build another, as the theme case
    // does.
    std::unique_ptr<Login> screen;

    static Model &m() { return Model::getInstance(); }

    // Waits until the window is active, because Qt gives keyboard focus only within the active
    // window and the Return key case depends on focus moving.
    void build()
    {
        screen = std::make_unique<Login>();
        screen->resize(1024, 768);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        QVERIFY(screen->isInitialized());
    }
    // Types any text, one key event per character (QTest::keyClicks takes ASCII only).
    static void type(QWidget *w, const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Counts by path, so other requests do not matter. init() empties the list, which makes this
    // the count of the running case.
    int lookups() const
    {
        int n = 0;
        for (const FakeRequest &r : net->requests)
            n += r.url().path() == ServiceController::LOOKUP_PATH ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m().init();
        m().appVersion = QStringLiteral("2.0.0");
        net = new FakeNetwork(this);
        net->handler = [](const FakeRequest &) { return FakeResponse::ok(""); };
        DeploymentSettings::getInstance().setBootstrapServer(QStringLiteral("https://boot.example"));
    }

    void init()
    {
        QVERIFY(AppState::reset());
        Http::getInstance().setManager(net);
        m().customer = QStringLiteral("demo");
        m().user = QStringLiteral("anna");
        net->requests.clear();
        build();
    }
    void cleanup() { screen.reset(); }

    void column_showsNameVersionAndStoredLogin()
    {
        QCOMPARE(screen->customerInput()->text(), QStringLiteral("demo"));
        QCOMPARE(screen->userInput()->text(), QStringLiteral("anna"));
        QCOMPARE(screen->passwordInput()->text(), QString());
        QVERIFY(screen->passwordInput()->displayAsPassword());
        QCOMPARE(screen->customerInput()->prompt(), m().text(QStringLiteral("customer")));
        QCOMPARE(screen->passwordInput()->prompt(), m().text(QStringLiteral("password")));
        QCOMPARE(screen->loginButton()->label(), m().text(QStringLiteral("login")));
        const QList<Label *> labels = screen->findChildren<Label *>();
        QStringList texts;
        for (const Label *l : labels)
            texts << l->text();
        QVERIFY(texts.contains(QStringLiteral("Boothwise")));
        QVERIFY(texts.contains(QStringLiteral("Version 2.0.0")));
        // The check of the texts above has already found this label, so the search cannot end at
        // cend().
        const auto appName = std::find_if(labels.cbegin(), labels.cend(), [](const Label *l) {
            return l->text() == QStringLiteral("Boothwise");
        });
        QVERIFY((*appName)->hasStyleName(QStringLiteral("label-appname")));
        // One column, 512 units wide, centred.
        const QWidget *column = screen->customerInput()->parentWidget();
        QCOMPARE(column->width(), int(512 * m().SCALE));
        // geometry() counts from the column's parent and rect() from the screen, so the comparison
        // needs both to start at the same x. With a SCALE of 1 the column would span 256 to 767,
        // centre 511, the same as for the screen's 0 to 1023.
        QCOMPARE(column->geometry().center().x(), screen->rect().center().x());
    }

    // The white logo artwork would vanish on the white screen; the version line has a text style.
    void logoTintedAndVersionStyled()
    {
        // init() built its screen before this theme existed, so that one is replaced by a screen
        // built with the theme set.
        screen.reset();
        Theme theme(true);
        m().theme = &theme;
        build();
        const Image *logo = screen->findChild<Image *>();
        QVERIFY(logo);
        QCOMPARE(logo->tint(), std::optional<quint32>(theme.COLOR_HEADER_TEXT));
        // Backs up the check before it, which would also pass if the theme's own header colour
        // were white.
        QVERIFY(logo->tint() != std::optional<quint32>(0xFFFFFF));
        const QList<Label *> labels = screen->findChildren<Label *>();
        const auto version = std::find_if(labels.cbegin(), labels.cend(), [](const Label *l) {
            return l->text().startsWith(QStringLiteral("Version "));
        });
        QVERIFY(version != labels.cend());
        QVERIFY((*version)->hasStyleName(QStringLiteral("label-pref-small-text")));
        QCOMPARE((*version)->textFormat(), theme.editorSmallTextFormat);
        // The theme is a local object: the screen built with it goes first, then the model's
        // pointer to it, and only then the theme itself at the end of the function.
        screen.reset();
        m().theme = nullptr;
    }

    void inputs_writeTheModelAtEveryKey_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::addRow("customer") << true;
        QTest::addRow("user") << false;
    }
    void inputs_writeTheModelAtEveryKey()
    {
        QFETCH(bool, customer);
        TextInput *input = customer ? screen->customerInput() : screen->userInput();
        // A reference, so each comparison reads the model's present value and not a copy taken at
        // the start.
        QString &member = customer ? m().customer : m().user;
        // Emptying the field in code, with no key pressed, must reach the model too.
        input->editor()->clear();
        QCOMPARE(member, QString());
        QTest::keyClick(input->editor(), Qt::Key_B);
        QCOMPARE(member, QStringLiteral("b"));
        type(input->editor(), QStringLiteral("jö rn"));
        QCOMPARE(member, QStringLiteral("bjö rn"));
        QTest::keyClick(input->editor(), Qt::Key_Backspace);
        QCOMPARE(member, QStringLiteral("bjö r"));
        QCOMPARE(lookups(), 0);
    }

    void returnKeys_moveOnThenSend()
    {
        QCOMPARE(screen->customerInput()->returnKeyLabel(), TextInput::ReturnKeyLabel::Next);
        QCOMPARE(screen->userInput()->returnKeyLabel(), TextInput::ReturnKeyLabel::Next);
        QCOMPARE(screen->passwordInput()->returnKeyLabel(), TextInput::ReturnKeyLabel::Go);
        screen->customerInput()->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return screen->customerInput()->editor()->hasFocus(); }));
        // Sent to whichever widget has the focus, not to a named field, so each Return starts from
        // where the last one led.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(screen->userInput()->editor()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(screen->passwordInput()->editor()->hasFocus());
        QCOMPARE(lookups(), 0);
        type(QApplication::focusWidget(), QStringLiteral("Messe 2026!"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!screen->passwordInput()->editor()->hasFocus());
        // The model holds the digest in hexadecimal, not the typed text.
        QCOMPARE(m().password,
                 QStringLiteral("155f6256e0a32a9edf6fb32326b965273481ca605ba2554c5f3c6be1d2147d09"));
        QVERIFY(QTest::qWaitFor([&] { return lookups() == 1; }));
    }

    void emptyPassword_sendsDigestOfNoBytes()
    {
        // The password field is left untouched; the model still gets a digest, the SHA-256 of zero
        // bytes, and the login is sent.
        QTest::mouseClick(screen->loginButton(), Qt::LeftButton);
        QCOMPARE(m().password,
                 QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        QVERIFY(QTest::qWaitFor([&] { return lookups() == 1; }));
        // Takes the first recorded request for the lookup, so neither building the screen nor
        // storing the login may send one earlier. Only the first query field is compared.
        QCOMPARE(net->requests.at(0).url().query(QUrl::FullyEncoded).section(u'&', 0, 0),
                 QStringLiteral("customer=demo"));
        // The login was stored before the lookup.
        QCOMPARE(AppState::secrets().valueOf(QStringLiteral("password")), m().password);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
