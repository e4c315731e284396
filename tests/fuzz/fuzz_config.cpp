// The configuration reply of the customer server: applying it touches nothing outside the app's folders and
// asks for nothing but http(s); what it stores reads back after a restart with the same digests, so the next
// identical reply is recognised as unchanged.
#include "FuzzEnv.h"
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/ListCollection.h"
#include "support/FakeNetwork.h"

namespace {
const char *const WHAT = "configuration reply";
// Content updates requested since the current input began. Above zero is how the target knows that
// a reply was accepted.
int g_contentUpdates = 0;

struct Digests
{
    QString sheets, languages, users, colors, layout, local, ocr;
    bool operator==(const Digests &) const = default;
    QString text() const
    {
        return QStringList{sheets, languages, users, colors, layout, local, ocr}.join(u' ');
    }
};

// The braces fill Digests by position, so this order must match its field declaration: sheets,
// languages, users, colors, layout, local, ocr. Swapping two entries here would mislabel them in
// the failure report.
Digests digests()
{
    const Model &m = Model::getInstance();
    return {ServiceController::digestOf(m.sheets->items()), ServiceController::digestOf(m.languages->items()),
            ServiceController::digestOf(m.users->items()),  ServiceController::digestOf(m.colors),
            ServiceController::digestOf(m.layout),          ServiceController::digestOf(m.local),
            ServiceController::digestOf(m.ocrLanguages)};
}

// Runs twice for an accepted reply: before it, so nothing carries over from the previous input,
// and before loadData, so a value that was never stored shows up as a changed digest instead of
// surviving in memory.
void resetModel()
{
    Model &m = Model::getInstance();
    m.sheets->clear();
    m.languages->clear();
    m.users->clear();
    m.setLang(-1, false);
    m.colors = {};
    m.layout = {};
    m.ocrLanguages = {};
    m.writeDefaultLocalization();
    m.requireScreenRefresh = false;
    m.serverURL = QStringLiteral("https://customer.invalid");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzEnv::setUp(argc, argv);
    FuzzEnv::setUpApp();
    FuzzEnv::network().handler = [](const FakeRequest &) { return FakeResponse::ok("<result/>"); };
    // Connected once per process; the counter is set back to zero for each input instead of
    // reconnecting.
    QObject::connect(&ServiceController::getInstance(), &ServiceController::contentUpdateRequested,
                     [] { ++g_contentUpdates; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ServiceController &sc = ServiceController::getInstance();
    StorageController &storage = StorageController::getInstance();
    resetModel();
    sc.resetPopup();
    g_contentUpdates = 0;
    // The request check at the end reads this record, so requests of earlier inputs must not
    // remain in it.
    FuzzEnv::network().requests.clear();

    const QStringList app = FuzzEnv::appFolders();
    const FuzzEnv::Snapshot outside = FuzzEnv::snapshot(app);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const XmlElement reply = XmlElement::parse(bytes);
    if (!reply.isNull()) {
        sc.getConfigResult(reply);
        // Gives the event loop a turn before the counter is read.
        FuzzEnv::spin(0);
        if (g_contentUpdates > 0) {
            // Accepted and stored: a restart reads the same configuration.
            const Digests applied = digests();
            // The order matters: the applied digests are taken first, then the store is reopened
            // and the model emptied, so loadData has to rebuild the configuration from what was
            // stored.
            storage.reopenStore();
            resetModel();
            storage.loadData();
            const Digests restored = digests();
            FUZZ_CHECK(restored == applied, WHAT,
                       QStringLiteral("digests changed across a restart:\n  ") + applied.text() +
                           QStringLiteral("\n  ") + restored.text());
        } else {
            // resetPopup ran before the reply, so a popup with an OK button belongs to this input
            // and not to an earlier one.
            FUZZ_CHECK(sc.popup() && sc.popup()->hasOkButton(), WHAT,
                       QStringLiteral("a refused reply ended without its error"));
        }
    }
    // Input that is not XML skips the reply handling but still passes through these two checks.
    FuzzEnv::checkOnlyHttpRequests(WHAT);
    FuzzEnv::checkUntouched(outside, app, WHAT);
    return 0;
}
