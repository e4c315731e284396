/*
 * Drives the content display controller through its public calls and checks what appears on a
 * stage widget for cached PDF and MP4 files. Sample content comes from a local demo server and is
 * cached once; each test then opens an item by digest and follows its viewer or player until it is
 * gone. The controller, the model and the popup manager are shared singletons, so records,
 * customer mode and timer counts are reset before each test and open popups are closed after it.
 * Because windows open, load and close through the event loop, checks are often preceded by
 * settle() or waitUntil().
 */
#include "Model.h"
#include "Theme.h"
#include "components/fields/editor/TextBlockField.h"
#include "components/popups/BlankPopup.h"
#include "controller/ContentDisplayController.h"
#include "kit/PopUpManager.h"
#include "platform/EmbeddedResources.h"
#include "platform/PdfViewer.h"
#include "platform/Runtime.h"
#include "platform/VideoPlayer.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/SampleContent.h"
#include "support/TestEnv.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QPdfView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {
// The inactivity timer as the display sees it, counting what it is asked to do.
struct FakeTimer
{
    bool running = false;
    int stops = 0;
    int starts = 0;
    // The three callbacks are positional: is it running, stop it, start it. They capture this, so
    // the struct must stay at the same address for as long as the controller holds them; copying
    // it elsewhere would leave them counting on the old object.
    ContentDisplayController::InactivityTimer hooks()
    {
        return {[this] { return running; },
                [this] {
                    ++stops;
                    running = false;
                },
                [this] {
                    ++starts;
                    running = true;
                }};
    }
};

void settle()
{
    // Deferred deletes are sent explicitly because processEvents() alone does not reliably carry
    // them out. Handling one event can post another, such as a close that schedules a delete, so a
    // single round would not be enough.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Polls the condition while events keep running, for at most limitMs. The condition is called many
// times and must have no side effects.
bool waitUntil(const std::function<bool()> &done, int limitMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QTest::qWait(10);
    // Asked once more after the loop, so a condition that came true during the last wait still
    // counts even though the time is up.
    return done();
}
} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first to supply the rows of the test with the same name. initTestCase() and cleanupTestCase()
// frame the whole run, init() and cleanup() each test or row.
class TestContentDisplay : public QObject
{
    Q_OBJECT

    Model &m = Model::getInstance();
    ContentDisplayController &display = ContentDisplayController::getInstance();
    DemoServer server;
    // Owned here; the model only gets the raw pointer.
    std::unique_ptr<Theme> theme;
    std::unique_ptr<QWidget> stage;
    FakeTimer timer;
    // The model's file records as they stood after the samples were cached. init() copies them
    // back, so entries that a test adds or alters through cacheFile() do not reach the next one.
    QMap<QString, LocalFileRecord> sampleRecords;

    QString brochure() const { return SampleContent::digestOf(QStringLiteral("Brochure 2026")); }
    QString video() const { return SampleContent::digestOf(QStringLiteral("Product tour")); }

    // A cached file of our own under `digest`, written into the content folder.
    QString cacheFile(const QString &digest, const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(m.contentDirectory).filePath(name);
        TestEnv::writeFile(path, bytes);
        LocalFileRecord r;
        r.url = QUrl::fromLocalFile(path).toString();
        // Both url and path hold the file URL; only nativePath is a plain path with the platform's
        // separators.
        r.path = r.url;
        r.nativePath = QDir::toNativeSeparators(path);
        m.localFiles.insert(digest, r);
        return path;
    }

    // Closes through the viewer's and player's own exits first, so the controller does its normal
    // clean-up, and only then removes popups that are still up.
    void closeEverything()
    {
        if (PdfViewer *v = display.pdfViewer())
            v->done();
        if (VideoPlayer *p = display.videoPlayer())
            p->exitFullScreen();
        // A player is removed a moment after it is left, not within the call, so settling at once
        // could come too early.
        QTest::qWait(150);
        settle();
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        settle();
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
        QVERIFY(AppState::reset());
        // The same size as the stage widget below, so what is laid out from the runtime's size and
        // what is compared with stage->rect() agree.
        Runtime::getInstance().setStageSize(QSize(2048, 1536));
        Runtime::getInstance().setScreenDpi(264);
        m.isPhone = false;
        theme = std::make_unique<Theme>(true);
        m.theme = theme.get();
        stage = std::make_unique<QWidget>();
        stage->resize(2048, 1536);
        stage->show();
        PopUpManager::setRoot(stage.get());
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        QVERIFY(SampleContent::cache(server));
        // Must come after the samples are cached and before any test adds a record of its own.
        sampleRecords = m.localFiles;
        // Clears popups raised during set-up, since init() insists on starting with none.
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        display.setInactivityTimer(timer.hooks());
    }

    void init()
    {
        m.localFiles = sampleRecords;
        m.customerMode = false;
        m.lang = QStringLiteral("en-GB");
        // Assigns into the existing object instead of replacing it, so the callbacks installed in
        // initTestCase() stay valid and see the zeroed counts.
        timer = FakeTimer();
        TestEnv::clearLog();
        // If a popup was left over, the check fails here and Qt Test does not run the test body.
        QCOMPARE(PopUpManager::popUpCount(), 0);
    }

    // Runs after failed and skipped tests too, so a check that returns early does not leave its
    // window open for the next test.
    void cleanup() { closeEverything(); }

    void cleanupTestCase()
    {
        // The stage is destroyed with this object, later than this slot, so the popup manager lets
        // go of it first.
        PopUpManager::setRoot(nullptr);
        server.stop();
    }

    // ---- documents -------------------------------------------------------------------------------------

    void document_opensOverAWhiteBackdropAndShowsItsPageCount()
    {
        display.showContent(brochure(), QStringLiteral("Brochure 2026"));
        BlankPopup *backdrop = display.pdfPopup();
        PdfViewer *viewer = display.pdfViewer();
        QVERIFY(backdrop && viewer);
        QVERIFY(PopUpManager::isModalPopUp(backdrop));
        QCOMPARE(backdrop->geometry(), stage->rect());
        QVERIFY(waitUntil([&] { return viewer->isVisible(); }));
        QCOMPARE(viewer->geometry(), stage->rect());
        // The sample brochure has four pages; all of them scroll in one column.
        QCOMPARE(viewer->pageCount(), 4);
        QVERIFY2(viewer->pageText().endsWith(QStringLiteral(" 4")), qPrintable(viewer->pageText()));
        QVERIFY(viewer->isTitleBarVisible());
        QVERIFY(waitUntil([&] { return viewer->firstPageRendered(); }));
        // Once page 1 stands, all pages scroll in one column, down to the last.
        QVERIFY(waitUntil([&] { return viewer->view()->pageMode() == QPdfView::PageMode::MultiPage; }));
        QScrollBar *bar = viewer->view()->verticalScrollBar();
        // The scroll range grows once the pages are laid out in a column. A value set before that
        // would be clamped to the shorter range and never reach the last page.
        QVERIFY(waitUntil([&] { return bar->maximum() > 3 * viewer->view()->viewport()->height(); }));
        bar->setValue(bar->maximum());
        // currentPage() counts from zero, so 3 is the fourth page, while the page text shows 4.
        QVERIFY(waitUntil([&] { return viewer->currentPage() == 3; }));
        QVERIFY2(viewer->pageText().contains(QStringLiteral("4 ")), qPrintable(viewer->pageText()));
        QVERIFY(
            !QAccessible::queryAccessibleInterface(viewer->doneButton())->text(QAccessible::Name).isEmpty());

        // A larger stage: backdrop and viewer follow.
        stage->resize(2100, 1600);
        settle();
        QCOMPARE(backdrop->size(), QSize(2100, 1600));
        QCOMPARE(viewer->size(), QSize(2100, 1600));
        stage->resize(2048, 1536);

        // Done: viewer and backdrop go.
        QTest::mouseClick(viewer->doneButton(), Qt::LeftButton);
        settle();
        QVERIFY(!display.pdfViewer());
        QVERIFY(!display.pdfPopup());
        QCOMPARE(PopUpManager::popUpCount(), 0);
        // Resizing afterwards changes nothing and raises nothing.
        stage->resize(1900, 1400);
        settle();
        stage->resize(2048, 1536);
        settle();
        QCOMPARE(PopUpManager::popUpCount(), 0);
    }

    // With customer mode on and the timer running, opening gives one stop and closing one start.
    // If the timer was idle, or customer mode is off, both counts stay at 0.
    void inactivityTimer_data()
    {
        QTest::addColumn<bool>("customerMode");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("stopsWhileOpen");
        QTest::addColumn<int>("startsAfter");
        QTest::newRow("customerModeTimerRunning_pausedAndStartedAgain") << true << true << 1 << 1;
        QTest::newRow("customerModeNoTimer_staysStopped") << true << false << 0 << 0;
        QTest::newRow("outsideCustomerMode_untouched") << false << true << 0 << 0;
    }

    void inactivityTimer()
    {
        QFETCH(bool, customerMode);
        QFETCH(bool, running);
        QFETCH(int, stopsWhileOpen);
        QFETCH(int, startsAfter);
        m.customerMode = customerMode;
        timer.running = running;

        display.showContent(brochure());
        QVERIFY(waitUntil([&] { return display.pdfViewer() && display.pdfViewer()->isVisible(); }));
        QCOMPARE(timer.stops, stopsWhileOpen);
        QCOMPARE(timer.starts, 0);
        // The controller remembers a running timer only if it paused it itself: in the third row
        // the timer runs, yet this is false because nothing was stopped.
        QCOMPARE(display.timerWasRunning(), stopsWhileOpen > 0);
        display.pdfViewer()->done();
        settle();
        QCOMPARE(timer.stops, stopsWhileOpen);
        QCOMPARE(timer.starts, startsAfter);
        QVERIFY(!display.timerWasRunning());
        // Closing restores the state from before. In the first row running goes from true to false
        // on opening and back to true.
        QCOMPARE(timer.running, running);
    }

    void document_thatFailsToLoad_closesCompletelyAndLeavesTheTimer()
    {
        m.customerMode = true;
        timer.running = true;
        const QString path =
            cacheFile(QStringLiteral("broken-pdf"), QStringLiteral("broken.pdf"), "no document here");
        display.showContent(QStringLiteral("broken-pdf"));
        // The file exists and ends in .pdf, so the display accepts it and the failure comes only
        // from loading its content. The viewer then goes away without a call from the test.
        QVERIFY(waitUntil([&] { return !display.pdfViewer(); }));
        settle();
        QVERIFY(!display.pdfPopup());
        QCOMPARE(PopUpManager::popUpCount(), 0);
        QVERIFY2(TestEnv::logText().contains(QStringLiteral("PdfViewer: cannot load ") +
                                             QDir::toNativeSeparators(path)),
                 qPrintable(TestEnv::logText()));
        // It failed before it was shown: the timer was never paused and is not started again.
        QCOMPARE(timer.stops, 0);
        QCOMPARE(timer.starts, 0);
        QVERIFY(timer.running);
    }

    void ignored_data()
    {
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("emptyUrl");
        QTest::addColumn<QString>("log");
        QTest::newRow("digestNotCached_silent")
            << QStringLiteral("unknown") << QString() << false << QString();
        QTest::newRow("recordWithoutUrl_silent")
            << QStringLiteral("nourl") << QStringLiteral("x.pdf") << true << QString();
        // The ending is compared case-sensitively: caps.PDF is ignored although its content starts
        // like the accepted files.
        QTest::newRow("endingInCapitals_notShown")
            << QStringLiteral("caps") << QStringLiteral("caps.PDF") << false << QString();
        QTest::newRow("otherKind_notShown")
            << QStringLiteral("photo") << QStringLiteral("photo.jpg") << false << QString();
        QTest::newRow("cachedCopyGone_logsFileNotFound")
            << QStringLiteral("gone") << QStringLiteral("gone.pdf") << false
            << QStringLiteral("file not found: ");
    }

    void ignored()
    {
        QFETCH(QString, digest);
        QFETCH(QString, fileName);
        QFETCH(bool, emptyUrl);
        QFETCH(QString, log);
        m.customerMode = true;
        timer.running = true;
        // The first row has no file name, so nothing is cached and its digest stays unknown to the
        // model.
        if (!fileName.isEmpty()) {
            const QString path = cacheFile(digest, fileName, "%PDF-1.4");
            if (emptyUrl)
                m.localFiles[digest].url.clear();
            // Only the row that expects a log line loses its file. Its record stays, which makes
            // the display find an entry whose copy is missing.
            if (!log.isEmpty())
                QFile::remove(path);
        }
        display.showContent(digest, QStringLiteral("T"));
        settle();
        QCOMPARE(PopUpManager::popUpCount(), 0);
        QVERIFY(!display.pdfViewer() && !display.videoPlayer());
        QCOMPARE(timer.stops, 0);
        if (log.isEmpty())
            QVERIFY2(!TestEnv::logText().contains(QStringLiteral("file not found")),
                     qPrintable(TestEnv::logText()));
        else
            QVERIFY2(TestEnv::logText().contains(log + m.localFiles.value(digest).url),
                     qPrintable(TestEnv::logText()));
    }

    void textBlockContentLink_opensTheDocument()
    {
        const XmlElement field = XmlElement::parse(QByteArray("<field><id>t</id><type>Text</type></field>"));
        TextBlockField block(field, {}, nullptr, stage.get());
        // The link is the prefix content: followed by the digest. The text block passes it to the
        // same shared controller, so the viewer can be looked up through display.
        block.openLink(QStringLiteral("content:") + brochure());
        QVERIFY(display.pdfViewer());
        QVERIFY(waitUntil([&] { return display.pdfViewer()->isVisible(); }));
        QCOMPARE(display.pdfViewer()->pageCount(), 4);
    }

    // ---- videos ----------------------------------------------------------------------------------------

    void video_playsFullScreenAndEndsWhenLeft()
    {
        m.customerMode = true;
        timer.running = true;
        display.showContent(video(), QStringLiteral("Product tour"));
        VideoPlayer *player = display.videoPlayer();
        QVERIFY(player);
        // Paused before the player exists.
        QCOMPARE(timer.stops, 1);
        // The player starts as a 1280 by 720 window and fills the stage only once playback has
        // begun, as checked further down.
        QCOMPARE(player->geometry(), QRect(0, 0, 1280, 720));
        QString failure;
        connect(player, &VideoPlayer::failed, this, [&](const QString &report) { failure = report; });
        // True when playback started or a failure was reported, false when 20 seconds passed with
        // neither. The skip message below uses this to tell a reported failure from a timeout.
        const bool played = waitUntil([&] { return player->hasPlayed() || !failure.isEmpty(); }, 20000);
        if (!player->hasPlayed())
            QSKIP(qPrintable(QStringLiteral("the video backend cannot play the sample MP4 here: ") +
                             (played ? failure : QStringLiteral("no playing state within 20 s"))));
        QCOMPARE(player->player()->playbackState(), QMediaPlayer::PlayingState);
        QVERIFY(player->isFullScreen());
        QCOMPARE(player->geometry(), stage->rect());
        QVERIFY2(TestEnv::logText().contains(QStringLiteral("VideoPlayer: playing product-tour.mp4")),
                 qPrintable(TestEnv::logText()));
        QCOMPARE(timer.starts, 0);

        // Becomes null when the player is destroyed, so the wait below sees the real deletion. The
        // raw pointer must not be used after that.
        QPointer<VideoPlayer> gone(player);
        QTest::mouseClick(player->doneButton(), Qt::LeftButton);
        // Removed a moment later, and the timer starts again.
        QVERIFY(waitUntil([&] { return !gone; }, 2000));
        QVERIFY(!display.videoPlayer());
        QCOMPARE(timer.starts, 1);
        QCOMPARE(PopUpManager::popUpCount(), 0);
    }

    void video_thatFailsBeforePlaying_isRemovedAndTheTimerResumes()
    {
        m.customerMode = true;
        timer.running = true;
        // The name ends in .mp4, so a player is created, but 4096 bytes of x cannot be played.
        cacheFile(QStringLiteral("broken-mp4"), QStringLiteral("broken.mp4"), QByteArray(4096, 'x'));
        display.showContent(QStringLiteral("broken-mp4"));
        QPointer<VideoPlayer> player = display.videoPlayer();
        QVERIFY(player);
        // Unlike a document that fails to load, a video has already paused the timer by the time
        // it fails, so one stop has to be matched by one start after removal.
        QCOMPARE(timer.stops, 1);
        QVERIFY(waitUntil([&] { return !player; }, 20000));
        QVERIFY(!display.videoPlayer());
        QCOMPARE(PopUpManager::popUpCount(), 0);
        QCOMPARE(timer.starts, 1);
        QVERIFY2(TestEnv::logText().contains(QStringLiteral("VideoPlayer: broken.mp4")),
                 qPrintable(TestEnv::logText()));
    }
};

// The class is declared in a .cpp file, so the generated moc code has to be included after it for
// its slots to be found.
QTEST_MAIN(TestContentDisplay)
#include "tst_contentdisplay.moc"
