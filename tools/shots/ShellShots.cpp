/*
 * Builds a fresh main shell for each picture, saves the stage it stands on and deletes the shell
 * again, so no picture inherits widgets from the one before. The shoot lambda sets the mode flags
 * and layout in the shared Model, constructs and settles the shell, runs an optional preparation
 * step and then calls save. Lists and selections are filled once up front and cut down before the
 * last picture. The Model outlives this function, so modes, layout and lists are reset at the end.
 */
#include "ShellShots.h"

#include "Model.h"
#include "kit/KitRender.h"
#include "kit/PickerList.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "screens/HomeBase.h"
#include "screens/MainScreen.h"
#include "screens/MainScreenPhone.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <functional>

namespace {
void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        // Objects queued with deleteLater() are destroyed here explicitly, because processEvents()
        // alone can leave them pending when no event loop has returned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

// Keeps the order of the texts, so an index into the list matches the position in the literal.
QList<XmlElement> parseAll(const QStringList &texts)
{
    QList<XmlElement> out;
    for (const QString &t : texts)
        out << XmlElement::parse(t.toUtf8());
    return out;
}
} // namespace

QStringList shootShell(const QString &outDir, const QString &device, QSize stageSize)
{
    QStringList written;
    Model &m = Model::getInstance();
    const bool phone = device == QLatin1String("phone");

    m.languages->setItems(parseAll({QStringLiteral("<language name=\"English\" lang=\"en-GB\"/>"),
                                    QStringLiteral("<language name=\"Deutsch\" lang=\"de-DE\"/>"),
                                    QStringLiteral("<language name=\"Français\" lang=\"fr-FR\"/>")}));
    m.sheets->setItems(parseAll({QStringLiteral("<sheet><sheetName>Trade fair visitor</sheetName></sheet>"),
                                 QStringLiteral("<sheet><sheetName>Service inquiry</sheetName></sheet>"),
                                 QStringLiteral("<sheet><sheetName>Pilot survey</sheetName></sheet>")}));
    m.users->setItems(parseAll({QStringLiteral("<user username=\"Anna Example\"/>"),
                                QStringLiteral("<user username=\"Ben Muster\"/>")}));
    m.setLangSelected(0);
    m.sheetSelected = 0;
    m.userSelected = 1;
    const XmlElement withMore = XmlElement::parse(
        QByteArray("<layout><page><type>home</type><logo><align>right</align><width>320</width></logo></page>"
                   "<page><type>editor</type></page><page><type>more</type></page></layout>"));

    QWidget stage;
    stage.resize(stageSize);
    stage.show();
    PopUpManager::setRoot(&stage);
    auto save = [&](const QString &name) {
        settle();
        const QString path =
            QDir(outDir).filePath(device + QStringLiteral("-shell-") + name + QStringLiteral(".png"));
        written << (Kit::renderToImage(&stage, 1.0, Qt::white).save(path) ? path : QString());
    };
    // The modes are written on each call, so a picture does not depend on the order of the calls.
    // An empty prepare is skipped; otherwise it runs on a settled shell, and save settles again so
    // that whatever it opened gets laid out before rendering.
    auto shoot = [&](const QString &name, bool customer, bool multimedia,
                     const std::function<void(MainShell *)> &prepare = {}) {
        m.customerMode = customer;
        m.multimediaMode = multimedia;
        m.layout = withMore;
        // The casts give both branches the common type MainShell, which the conditional operator
        // needs.
        MainShell *shell = phone ? static_cast<MainShell *>(new MainScreenPhone(&stage))
                                 : static_cast<MainShell *>(new MainScreen(&stage));
        shell->setGeometry(stage.rect());
        shell->show();
        shell->ensureInitialized();
        shell->navigator()->setTransitionDuration(0);
        settle();
        if (prepare)
            prepare(shell);
        save(name);
        // Popups hang on the stage's root rather than on this function's shell pointer, so an open
        // picker list is taken down before the shell that opened it is deleted.
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        delete shell;
        settle();
    };

    shoot(QStringLiteral("home"), false, false);
    shoot(QStringLiteral("home-template-picker"), false, false, [](MainShell *shell) {
        if (auto *home = qobject_cast<HomeBase *>(shell->navigator()->activeScreen()))
            home->sheetPicker->openList();
    });
    // Phones therefore yield four pictures and tablets five.
    if (!phone)
        shoot(QStringLiteral("customer-mode"), true, false);
    shoot(QStringLiteral("multimedia"), false, true);

    // Home with one entry in each list: the pickers show their entry and cannot be opened.
    m.languages->setItems(m.languages->items().mid(0, 1));
    m.sheets->setItems(m.sheets->items().mid(0, 1));
    m.users->setItems(m.users->items().mid(0, 1));
    // Index 1 would lie past the end of a list with one user, so the selection moves to 0 before
    // the shell is built.
    m.userSelected = 0;
    shoot(QStringLiteral("home-single-entries"), false, false);

    PopUpManager::setRoot(nullptr);
    m.customerMode = false;
    m.multimediaMode = false;
    m.layout = XmlElement();
    m.languages->clear();
    m.sheets->clear();
    m.users->clear();
    settle();
    return written;
}
