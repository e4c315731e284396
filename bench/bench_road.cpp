// Times the road of one lead through the application against the stand-in server, once, split by stage:
// the login until the configuration is in, the content and database update until home stands, a new lead from
// home into the editor, its answers written to the lead file, and its upload until the lead has left the
// device. The answers go in through the editor's fields and the editor is left through the tab bar. Figures
// are information only (no goal): one INFO line per stage and the total. Runs in a temporary HOME with
// QStandardPaths' test mode, so no user data is touched.
#include "BenchUtil.h"
#include "Main.h"
#include "Model.h"
#include "Quintaro_Boothwise_v2.h"
#include "components/fields/editor/FormField.h"
#include "components/fields/editor/RadioGroupField.h"
#include "components/fields/editor/TextInputField.h"
#include "components/pages/FormPage.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/PagingScrollContainer.h"
#include "kit/ScreenNavigator.h"
#include "kit/TabBar.h"
#include "kit/TextInput.h"
#include "kit/ToggleButton.h"
#include "kit/ToggleGroup.h"
#include "platform/BoothwiseApplication.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/Runtime.h"
#include "screens/EditorBase.h"
#include "screens/HomeBase.h"
#include "screens/Login.h"
#include "screens/MainShell.h"
#include "support/DemoServer.h"

#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {
constexpr int STAGE_TIMEOUT_MS = 120000;

// Runs the event loop until `done` holds; false after the timeout.
bool waitFor(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, STAGE_TIMEOUT_MS);
}

void info(const char *stage, double ms)
{
    std::printf("INFO road_one_lead %s %.1f ms\n", stage, ms);
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    Bench::useOffscreenUnlessSet();
    BoothwiseApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Boothwise"));
    initEmbeddedResources();

    DemoServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorText()));
        return 1;
    }
    DeploymentSettings &deployment = DeploymentSettings::getInstance();
    deployment.setBootstrapServer(server.baseUrl());
    deployment.setServerLookupPassword(server.lookupPassword());
    MemoryProtectedStorage secrets;
    StorageController &storage = StorageController::getInstance();
    storage.setProtectedStorage(&secrets);
    Runtime::getInstance().setStageSize(QSize(2048, 1536));
    Runtime::getInstance().setScreenDpi(264);

    Quintaro_Boothwise_v2 entry;
    entry.startEngine();
    Main *main = entry.main();
    Model &m = Model::getInstance();
    if (!main || !waitFor([&] { return main->nav->activeScreenID() == QLatin1String("login"); })) {
        std::fprintf(stderr, "bench_road: the login screen did not come up\n");
        return 1;
    }
    auto *login = qobject_cast<Login *>(main->nav->activeScreen());
    login->customerInput()->setText(DemoServer::sampleCustomer());
    login->userInput()->setText(DemoServer::sampleUser());
    login->passwordInput()->setText(DemoServer::samplePassword());

    QElapsedTimer total;
    total.start();
    QElapsedTimer t;

    // 1. Login: server lookup and configuration, until the templates are in the model.
    t.start();
    login->send();
    if (!waitFor([&] { return !m.sheets->isEmpty(); })) {
        std::fprintf(stderr, "bench_road: the login brought no configuration\n");
        return 1;
    }
    const double loginMs = Bench::elapsedMs(t);

    // 2. The content and the local database that follow the configuration, until home stands in the shell.
    t.start();
    if (!waitFor([&] {
            return main->nav->activeScreenID() == QLatin1String("main") && m.dbReady && m.nav &&
                   qobject_cast<HomeBase *>(m.nav->activeScreen());
        })) {
        std::fprintf(stderr, "bench_road: the update after the login did not end\n");
        return 1;
    }
    const double syncMs = Bench::elapsedMs(t);

    // 3. A new lead of the survey template (one rule) from home's button, until the editor is shown.
    for (int i = 0; i < m.sheets->size(); ++i)
        if (Xml::childText(m.sheets->at(i).node(), "sheetName").startsWith(QLatin1String("Pilot survey")))
            m.sheetSelected = i;
    t.start();
    auto *homeScreen = qobject_cast<HomeBase *>(m.nav->activeScreen());
    homeScreen->newButtonHandler();
    if (!waitFor([&] { return m.hasOpenLead() && m.nav->activeScreenID() == QLatin1String("editor"); })) {
        std::fprintf(stderr, "bench_road: no editor on a new lead\n");
        return 1;
    }
    auto *editor = qobject_cast<EditorBase *>(m.nav->activeScreen());
    if (!editor || !waitFor([&] { return editor->pagesBuilt(); })) {
        std::fprintf(stderr, "bench_road: the editor built no pages\n");
        return 1;
    }
    const double newLeadMs = Bench::elapsedMs(t);

    // 4. Answers through the fields of every page, then the editor left through the tab bar (the lead
    // written, validated, the status stored).
    t.start();
    for (int i = 0; i < editor->pages.size() - 1; ++i) {
        editor->container()->scrollToPage(i, 0);
        waitFor(
            [&] { return Xml::childText(m.currentLead.node(), "selectedPageIndex") == QString::number(i); });
        auto *page = qobject_cast<FormPage *>(editor->pages[i].data());
        if (!page)
            continue;
        for (const auto &f : page->fields) {
            if (!f || !waitFor([&] { return f->isInitialized(); }))
                continue;
            if (auto *radio = qobject_cast<RadioGroupField *>(f))
                radio->tg->setSelectedIndex(0);
            else if (auto *input = qobject_cast<TextInputField *>(f))
                input->input->setText(QStringLiteral("Ada Lovelace"));
        }
    }
    auto *shell = qobject_cast<MainShell *>(main->nav->activeScreen());
    shell->tabBar()->tabAt(shell->tabIndexOf(MainShell::HOME))->click();
    if (!waitFor([&] { return m.nav->activeScreenID() == QLatin1String("home"); }) ||
        m.leads->at(m.leadSelected()).status != Model::LEAD_STATUS_LOCAL) {
        std::fprintf(stderr, "bench_road: the editor was not left with a valid lead\n");
        return 1;
    }
    const double saveMs = Bench::elapsedMs(t);

    // 5. The upload of the open lead, until it has left the device.
    t.start();
    ServiceController &service = ServiceController::getInstance();
    service.uploadStepPause = 0; // a fixed pause before each step measures the clock, not the upload
    service.uploadSelectedLead();
    if (!waitFor([&] { return m.leads->isEmpty(); })) {
        std::fprintf(stderr, "bench_road: the upload did not end\n");
        return 1;
    }
    const double uploadMs = Bench::elapsedMs(t);
    const double totalMs = Bench::elapsedMs(total);

    info("login", loginMs);
    info("update", syncMs);
    info("new_lead", newLeadMs);
    info("answers_and_save", saveMs);
    info("upload", uploadMs);
    info("total", totalMs);
    return 0;
}
