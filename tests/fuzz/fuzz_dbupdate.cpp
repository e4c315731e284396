// The database update as the customer server answers it, with the SQL its replies carry, run against a
// temporary database: an update ends, leaves no transaction open, creates no file beside the database and
// does not change the process's SQLite settings.
//
// Input: "<table list reply>\n----\n<creation reply>\n----\n<data reply>".
#include "FuzzEnv.h"
#include "Model.h"
#include "SqlChecks.h"
#include "components/popups/ServicePopup.h"
#include "controller/DatabaseController.h"
#include "support/FakeNetwork.h"
#include "utils/Digest.h"

namespace {
const char *const WHAT = "database update";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzEnv::setUp(argc, argv);
    FuzzEnv::setUpApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Model &m = Model::getInstance();
    DatabaseController &dc = DatabaseController::getInstance();
    const QList<QByteArray> parts = FuzzEnv::split(data, size, 3);
    FakeNetwork &net = FuzzEnv::network();
    net.requests.clear();
    net.handler = [&parts](const FakeRequest &r) {
        const QString query = r.url().query();
        const int index = query.contains(QLatin1String("action=getlist"))        ? 0
                          : query.contains(QLatin1String("action=getcreations")) ? 1
                                                                                 : 2;
        return FakeResponse::ok(parts.value(index));
    };
    m.serverURL = QStringLiteral("https://customer.invalid");
    m.user = QStringLiteral("anna");
    m.password = Digest::sha256HexUtf8(QStringLiteral("fair2026"));
    m.requireScreenRefresh = false;

    const QStringList app = FuzzEnv::appFolders();
    const FuzzEnv::Snapshot outside = FuzzEnv::snapshot(app);
    // A fresh database file for every input.
    dc.clearDB();
    dc.resetPopup();
    dc.getDBConfig();
    FUZZ_CHECK(
        FuzzEnv::spinUntil([&] { return !net.requests.isEmpty() || dc.popup()->hasOkButton(); }, 10000), WHAT,
        QStringLiteral("the update never started"));
    FUZZ_CHECK(FuzzEnv::spinUntil([&dc] { return !dc.isUpdating(); }, 60000), WHAT,
               QStringLiteral("the update never ended"));
    FuzzEnv::checkOnlyHttpRequests(WHAT);
    if (SqlConnection *conn = dc.connection(); conn && conn->isOpen())
        SqlChecks::checkNoOpenTransaction(*conn, WHAT);
    SqlChecks::checkProcessUnchanged(WHAT);
    SqlChecks::checkOnlyDatabaseFiles(dc.databasePath(), WHAT);
    FuzzEnv::checkUntouched(outside, app, WHAT);
    return 0;
}
