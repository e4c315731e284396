// The code scanner field: codes made by other encoders than the reader decode to their exact text, a picture
// without a code reports none, a scan stores the escaped text and shows it two seconds later, the scan-data
// request goes out as `api_request` says, and the log learns a code's kind and length but never its text.
#include "Model.h"
#include "components/CodeScanner.h"
#include "components/fields/editor/ScannerField2.h"
#include "components/popups/ServicePopup.h"
#include "kit/Button.h"
#include "kit/PopUpManager.h"
#include "kit/TextInput.h"
#include "platform/EmbeddedResources.h"
#include "platform/FileChooser.h"
#include "platform/ScanCamera.h"
#include "platform/ZXingCodeReader.h"
#include "support/BarcodePictures.h"
#include "support/TestEnv.h"
#include "utils/EscapeUtil.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Answers the file chooser for the user: with a path, or with a cancel when the path is empty.
class FakeChooser : public FileChooser
{
public:
    explicit FakeChooser(QString answer) : m_answer(std::move(answer)) {}
    void choose(const QString &title) override
    {
        titles << title;
        // Queued so that a test can look at the popup and the chooser between buttonHandler() and
        // the answer. The answer arrives once the event loop runs, for instance inside a QTRY
        // macro.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_answer.isEmpty())
                    emit canceled();
                else
                    emit chosen(m_answer);
            },
            Qt::QueuedConnection);
    }
    // Records the titles in the order of the calls, so a test can check both the wording and that
    // the chooser was opened once.
    QStringList titles;

private:
    QString m_answer;
};

// A camera that shows nothing and delivers the frames a test hands it.
class FakeCamera : public ScanCamera
{
public:
    bool isAvailable() const override { return true; }
    // The widget is made on first use and then handed out again. The scanner puts it under its own
    // camera view, so it can be deleted along with that parent; the QPointer turns null in that
    // case.
    QWidget *view() override
    {
        if (!m_view)
            m_view = new QWidget();
        return m_view;
    }
    void start() override { running = true; }
    void stop() override { running = false; }
    // If a parent widget has already deleted the view, data() is null and the delete does nothing.
    // Otherwise the camera still owns it and frees it here.
    ~FakeCamera() override { delete m_view.data(); }
    bool running = false;

private:
    QPointer<QWidget> m_view;
};

// Builds a lead with a single Scanner field and puts the given XML in place of %1, for example a
// value or an api_request element. An empty string gives a field with neither. The local lead ends
// with this function, so callers rely on the returned element to keep the parsed tree alive.
XmlElement scannerField(const QString &children)
{
    const XmlElement lead = XmlElement::parse(
        QStringLiteral(
            "<lead><field><id>s1</id><type>Scanner</type><name><lang lang=\"en-GB\" value=\"Badge\"/></name>"
            "%1</field></lead>")
            .arg(children));
    return lead.sub(lead.node().child("field"));
}

QString codePath(const QString &name)
{
    return TestEnv::fixture(QStringLiteral("codes/") + name);
}

} // namespace

class TstScanner : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> stage;
    // The pictures written by the tests live here; QTemporaryDir removes the directory when the
    // test object is destroyed.
    QTemporaryDir dir;
    // The chooser answer of the scanners the factory makes next.
    QString nextAnswer;
    // A QPointer, because the chooser is handed to a scanner and can be gone once the scan is
    // over. Tests should read it right after buttonHandler(), while the answer is still queued.
    QPointer<FakeChooser> lastChooser;

    // The field is a child of the stage, so cleanup() deletes it and the tests do not. With a
    // requests list, the sender is replaced before the field is initialized and merely notes the
    // text; without one, the field keeps its own sender. The list is held by pointer, so it must
    // outlive anything in the test that can send.
    ScannerField2 *build(const XmlElement &e, QList<QString> *requests = nullptr)
    {
        auto *f = new ScannerField2(
            e, {}, [] {}, stage.get());
        if (requests)
            f->requestSender = [requests](const XmlElement &, const ScannerField2::UpdateActivePages &,
                                          const QString &value) { requests->append(value); };
        f->setGeometry(0, 0, 700, 300);
        f->ensureInitialized();
        return f;
    }

    QString savePicture(const QImage &img, const QString &name)
    {
        const QString path = dir.filePath(name);
        // QVERIFY returns without a value on failure, which does not compile in a function that
        // returns QString, hence the lambda. A failed save marks the test as failed, but the path
        // is still returned and the test goes on.
        [&] { QVERIFY(img.save(path)); }();
        return path;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        Model::getInstance().init();
        // These keys come back in brackets, such as [error], so the checks below do not depend on
        // translated wording.
        Model::getInstance().local = TestEnv::keyLocalization(
            {QStringLiteral("pleaseWait"), QStringLiteral("cancel"), QStringLiteral("error")});
        QVERIFY(dir.isValid());
        CodeScanner::setFactory([this](QObject *parent) {
            // The chooser copies nextAnswer when the scanner is made. A test therefore sets it
            // before buttonHandler(); a change after that reaches only the next scanner.
            auto *chooser = new FakeChooser(nextAnswer);
            lastChooser = chooser;
            return new CodeScanner(nullptr, chooser, std::make_shared<ZXingCodeReader>(), parent);
        });
    }
    void init()
    {
        stage = std::make_unique<QWidget>();
        stage->resize(1000, 1000);
        stage->show();
        PopUpManager::setRoot(stage.get());
        // Clearing the log for each test lets the log checks match only lines written by the test
        // itself.
        TestEnv::clearLog();
    }
    // The order matters: the popups go while the stage still exists, then the manager lets go of
    // its root, and the stage is deleted last. Resetting the stage first would leave the manager
    // with a pointer to a deleted widget.
    void cleanup()
    {
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        PopUpManager::setRoot(nullptr);
        stage.reset();
    }

    void reader_decodesCodesOfOtherEncodersExactly_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        const QImage qr(codePath(QStringLiteral("qr-umlauts-emoji.png")));
        QTest::newRow("qr with umlauts and emoji")
            << qr << "QRCode" << QStringLiteral("Grüße aus Köln \U0001F600 – Stand B12");
        QTest::newRow("qr with a line break")
            << QImage(codePath(QStringLiteral("qr-two-lines.png"))) << "QRCode"
            << QStringLiteral("Anna Example\nexample@example.org");
        // Doubling the size with the default fast transformation repeats pixels instead of
        // blending them, so the modules keep hard edges. The code then covers only a small part of
        // the 1600 by 1200 page.
        QTest::newRow("qr small on a photographed page")
            << BarcodePictures::onPage(qr.scaled(qr.size() * 2), QSize(1600, 1200), QPoint(700, 400))
            << "QRCode" << QStringLiteral("Grüße aus Köln \U0001F600 – Stand B12");
        QTest::newRow("ean-13 with its check digit")
            << BarcodePictures::ean13(QStringLiteral("4006381333931")) << "EAN-13"
            << QStringLiteral("4006381333931");
        QTest::newRow("ean-13 of another number system")
            << BarcodePictures::ean13(QStringLiteral("5901234123457")) << "EAN-13"
            << QStringLiteral("5901234123457");
        QTest::newRow("code 128 with blanks and punctuation")
            << BarcodePictures::code128(QStringLiteral("Boothwise-42 a/b")) << "Code128"
            << QStringLiteral("Boothwise-42 a/b");
        QTest::newRow("code 128 on a page")
            << BarcodePictures::onPage(BarcodePictures::code128(QStringLiteral("LEAD 0815")),
                                       QSize(1200, 900), QPoint(300, 500))
            << "Code128" << QStringLiteral("LEAD 0815");
    }
    void reader_decodesCodesOfOtherEncodersExactly()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, format);
        QFETCH(QString, text);
        // A missing or unreadable fixture gives a null QImage. Stopping here tells that apart from
        // a picture the reader could not decode.
        QVERIFY(!picture.isNull());
        const std::optional<CodeReading> r = ZXingCodeReader().read(picture);
        QVERIFY(r);
        QCOMPARE(r->format, format);
        QCOMPARE(r->text, text);
        // Grey pictures go the reader's direct way; they read the same.
        const std::optional<CodeReading> grey =
            ZXingCodeReader().read(picture.convertToFormat(QImage::Format_Grayscale8));
        QVERIFY(grey);
        QCOMPARE(grey->text, text);
    }

    // The digits are weighted 1, 3, 1, 3 and so on from the left, and the check digit lifts the
    // sum to the next multiple of ten. For 400638133393 the sum is 89, so the digit is 1; for
    // 590123412345 it is 83, so the digit is 7.
    void ean13CheckDigit_isTheStandardOne()
    {
        QCOMPARE(BarcodePictures::ean13CheckDigit(QStringLiteral("400638133393")), 1);
        QCOMPARE(BarcodePictures::ean13CheckDigit(QStringLiteral("590123412345")), 7);
    }

    void reader_findsNoCode_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::newRow("page without a code") << BarcodePictures::onPage(QImage(), QSize(800, 600), QPoint());
        // The valid code ends in 1, this one in 2. The row works only as long as ean13() draws the
        // last digit as given and does not correct it.
        QTest::newRow("ean-13 with a wrong check digit")
            << BarcodePictures::ean13(QStringLiteral("4006381333932"));
        QTest::newRow("null picture") << QImage();
    }
    void reader_findsNoCode()
    {
        QFETCH(QImage, picture);
        QVERIFY(!ZXingCodeReader().read(picture));
    }

    // A chosen picture without a code and a chosen file that is no picture each end the scan with a message
    // the user sees; the field keeps its value.
    void scanOfAPicture_withoutCode_reportsIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("picture without a code") << "page.png"
                                                << "Scanner: no code found";
        // The name ends in png but the content is text, so the file has to be recognized as no
        // picture by loading it, not by its ending.
        QTest::newRow("file that is no picture") << "notes.png"
                                                 << "Scanner: the chosen file is no picture";
    }
    void scanOfAPicture_withoutCode_reportsIt()
    {
        QFETCH(QString, file);
        QFETCH(QString, logLine);
        savePicture(BarcodePictures::onPage(QImage(), QSize(640, 480), QPoint()), QStringLiteral("page.png"));
        TestEnv::writeFile(dir.filePath(QStringLiteral("notes.png")), "just some text, no picture");
        const XmlElement e = scannerField(QStringLiteral("<value>kept</value>"));
        ScannerField2 *f = build(e);
        nextAnswer = dir.filePath(file);
        f->buttonHandler();
        // The popup is up as soon as buttonHandler() returns, since the chooser has not answered
        // yet. The title is read at this point too, before the event loop can end the scan and
        // take the chooser with it.
        QVERIFY(f->popup()->isShown());
        QCOMPARE(lastChooser->titles, QStringList{QStringLiteral("Auswählen")});
        // The OK button shows that the waiting popup has turned into the error message. By then
        // the scanner must be gone, and the value element must be as it was before the scan.
        QTRY_VERIFY(f->popup()->hasOkButton());
        QCOMPARE(f->popup()->headline(), QStringLiteral("[error]"));
        QVERIFY(!f->scanner());
        QCOMPARE(Xml::childText(e.node(), "value"), QStringLiteral("kept"));
        QVERIFY(TestEnv::logText().contains(logLine));
    }

    void scan_storesEscapedText_andShowsItTwoSecondsLater()
    {
        const XmlElement e = scannerField(QStringLiteral("<value>old</value>"));
        ScannerField2 *f = build(e);
        QCOMPARE(f->input->text(), QStringLiteral("old"));
        nextAnswer = codePath(QStringLiteral("qr-umlauts-emoji.png"));
        f->buttonHandler();
        // The waiting text may stand in the progress line or, when that is empty, in the headline;
        // either place is accepted.
        QCOMPARE(f->popup()->progressText().isEmpty() ? f->popup()->headline() : f->popup()->progressText(),
                 QStringLiteral("[pleaseWait]"));
        const QString escaped = EscapeUtil::escape(QStringLiteral("Grüße aus Köln \U0001F600 – Stand B12"));
        // The letter ü becomes %FC, its single Latin-1 byte, and not the two-byte UTF-8 form
        // %C3%BC. This guards the expected value itself, as it comes from the same escape
        // function.
        QVERIFY(escaped.contains(QStringLiteral("%FC")));
        QTRY_COMPARE(Xml::childText(e.node(), "value"), escaped);
        QVERIFY(!f->popup()->isShown());
        // Right after the scan the input still shows the earlier text.
        QCOMPARE(f->input->text(), QStringLiteral("old"));
        // After 1.5 seconds the two-second delay has not run out, so the old text must still be
        // there. The next check then allows up to two more seconds. What appears is the escaped
        // text, exactly as stored, not the readable one.
        QTest::qWait(1500);
        QCOMPARE(f->input->text(), QStringLiteral("old"));
        QTRY_COMPARE_WITH_TIMEOUT(f->input->text(), escaped, 2000);
        QCOMPARE(Xml::childText(e.node(), "value"), escaped);
    }

    // The delayed display reads the element when it runs: two quick scans both end with the later text.
    void twoQuickScans_endWithTheLaterText()
    {
        const XmlElement e = scannerField({});
        ScannerField2 *f = build(e);
        nextAnswer =
            savePicture(BarcodePictures::code128(QStringLiteral("FIRST")), QStringLiteral("first.png"));
        f->buttonHandler();
        QTRY_COMPARE(Xml::childText(e.node(), "value"), QStringLiteral("FIRST"));
        nextAnswer =
            savePicture(BarcodePictures::code128(QStringLiteral("LATER")), QStringLiteral("later.png"));
        f->buttonHandler();
        QTRY_COMPARE(Xml::childText(e.node(), "value"), QStringLiteral("LATER"));
        QTRY_COMPARE_WITH_TIMEOUT(f->input->text(), QStringLiteral("LATER"), 3000);
        // The first scan's delay may already have shown LATER, as the element held it by then.
        // Waiting 2.1 seconds more lets the second scan's delay run out too, so a late overwrite
        // by either one would be noticed.
        QTest::qWait(2100);
        QCOMPARE(f->input->text(), QStringLiteral("LATER"));
        QCOMPARE(Xml::childText(e.node(), "value"), QStringLiteral("LATER"));
    }

    // Setting the input's text writes it to the element without escaping: the blank, the ampersand
    // and the ü stay as they are. A scan, by contrast, stores a blank as %20.
    void typedText_isStoredAsTyped()
    {
        const XmlElement e = scannerField({});
        ScannerField2 *f = build(e);
        f->input->setText(QStringLiteral("a &b ü"));
        QCOMPARE(Xml::childText(e.node(), "value"), QStringLiteral("a &b ü"));
    }

    // Codes carry personal data and the log goes to support: the log names the kind and the length only, and
    // a line break inside the code cannot start a line of its own.
    void scan_logsKindAndLengthButNeverTheText()
    {
        const XmlElement e = scannerField({});
        ScannerField2 *f = build(e);
        nextAnswer = codePath(QStringLiteral("qr-two-lines.png"));
        f->buttonHandler();
        QTRY_VERIFY(!Xml::childText(e.node(), "value").isEmpty());
        const QString log = TestEnv::logText();
        const QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
        // At least the four messages checked below must be there. Each line has to start with the
        // log's own prefix, so a line break let through from the code would show up as a line
        // without it.
        QVERIFY(lines.size() >= 4);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith(QStringLiteral("Boothwise ")), qPrintable(line));
        QVERIFY(log.contains(QStringLiteral("\tScanner: doScan\n")));
        QVERIFY(log.contains(QStringLiteral("\tScanner: onResult\n")));
        QVERIFY(log.contains(QStringLiteral("\tScanner: type is: QRCode\n")));
        // The length is that of the decoded text: 12 characters, one line break and 19 more make
        // 32. The escaped form would be longer.
        QVERIFY(log.contains(QStringLiteral("\tScanner: data length is: 32\n")));
        // The list also holds %0A, the escaped line break, so the stored form of the code is
        // caught in the log as well as the readable one.
        for (const char *secret : {"Anna", "Example", "example.org", "%0A"})
            QVERIFY2(!log.contains(QLatin1String(secret)), secret);
    }

    void cancel_keepsTheField()
    {
        const XmlElement e = scannerField(QStringLiteral("<value>kept</value>"));
        QList<QString> requests;
        ScannerField2 *f = build(e, &requests);
        // An empty answer makes the chooser emit canceled. The scan then ends with neither a
        // message nor a request.
        nextAnswer.clear();
        f->buttonHandler();
        QTRY_VERIFY(!f->scanner());
        QVERIFY(!f->popup()->isShown());
        QCOMPARE(Xml::childText(e.node(), "value"), QStringLiteral("kept"));
        QVERIFY(TestEnv::logText().contains(QStringLiteral("\tScanner: scan canceled\n")));
        QVERIFY(requests.isEmpty());
    }

    void apiRequest_decidesButtonAndAutomaticRequest_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<bool>("button");
        QTest::addColumn<int>("sentOnScan");
        QTest::newRow("auto sends at once") << "<api_request>auto</api_request>" << true << 1;
        QTest::newRow("manually only by button") << "<api_request>manually</api_request>" << true << 0;
        // The comparison is case-sensitive: Auto counts as an unknown value and behaves as if the
        // element were absent, with no button and no request.
        QTest::newRow("Auto with capital is neither") << "<api_request>Auto</api_request>" << false << 0;
        QTest::newRow("absent is neither") << "" << false << 0;
    }
    void apiRequest_decidesButtonAndAutomaticRequest()
    {
        QFETCH(QString, children);
        QFETCH(bool, button);
        QFETCH(int, sentOnScan);
        const XmlElement e = scannerField(children);
        QList<QString> requests;
        ScannerField2 *f = build(e, &requests);
        QCOMPARE(f->requestButton != nullptr, button);
        nextAnswer = savePicture(BarcodePictures::code128(QStringLiteral("A B")), QStringLiteral("ab.png"));
        f->buttonHandler();
        QTRY_COMPARE(Xml::childText(e.node(), "value"), QStringLiteral("A%20B"));
        // The count is compared without waiting. An automatic request must therefore have gone out
        // by the time the stored value can be seen, and it carries the escaped text.
        QCOMPARE(requests.size(), sentOnScan);
        if (sentOnScan)
            QCOMPARE(requests.first(), QStringLiteral("A%20B"));
        // The button sends what the input holds at the click, here the typed text and not the
        // scanned one. It adds exactly one request: the total is 2 for auto and 1 for manually.
        if (button) {
            f->input->setText(QStringLiteral("typed"));
            QTest::mouseClick(f->requestButton, Qt::LeftButton);
            QCOMPARE(requests.last(), QStringLiteral("typed"));
            QCOMPARE(requests.size(), sentOnScan + 1);
        }
    }

    // Every control carries the caption and its action.
    void controls_haveAccessibleNames()
    {
        // The value manually is needed for the request button to exist at all. The caption Badge
        // appears in capitals, and the accessible names put it before the action, while the
        // visible label of the scan button is the action alone.
        ScannerField2 *f = build(scannerField(QStringLiteral("<api_request>manually</api_request>")));
        QCOMPARE(f->scanButton->accessibleName(), QStringLiteral("BADGE: Scan"));
        QCOMPARE(f->scanButton->label(), QStringLiteral("Scan"));
        QCOMPARE(f->requestButton->accessibleName(), QStringLiteral("BADGE: Request data"));
        QCOMPARE(f->input->accessibleName(), QStringLiteral("BADGE"));
    }

    // With a camera, frames are read until one holds a code; the live view leaves the stage with the scan.
    void camera_readsFramesUntilACode()
    {
        auto *camera = new FakeCamera();
        // With a camera and no chooser, the scanner can take its pictures only from the frames
        // emitted below.
        CodeScanner scanner(camera, nullptr, std::make_shared<ZXingCodeReader>());
        QVERIFY(scanner.usesCamera());
        QSignalSpy results(&scanner, &CodeScanner::result);
        scanner.open(QStringLiteral("Cancel"));
        // Opening starts the camera and puts up a popup as large as the stage, with the camera's
        // own widget inside it. The Cancel label is the text passed to open().
        QVERIFY(camera->running);
        QVERIFY(scanner.cameraView());
        QVERIFY(PopUpManager::isPopUp(scanner.cameraView()));
        QCOMPARE(scanner.cancelButton()->label(), QStringLiteral("Cancel"));
        QCOMPARE(scanner.cameraView()->size(), stage->size());
        QCOMPARE(camera->view()->parentWidget(), scanner.cameraView());
        // The view follows the stage.
        stage->resize(700, 1200);
        QTRY_COMPARE(scanner.cameraView()->size(), QSize(700, 1200));
        // The frame signal is emitted by hand and the result count is compared right after it, so
        // a frame must be read before emit returns. A frame without a code leaves the scan open.
        emit camera->frameArrived(BarcodePictures::onPage(QImage(), QSize(640, 480), QPoint()));
        QCOMPARE(results.count(), 0);
        QVERIFY(scanner.isOpen());
        emit camera->frameArrived(BarcodePictures::ean13(QStringLiteral("4006381333931")));
        QCOMPARE(results.count(), 1);
        // The result signal carries the format first and the text second.
        QCOMPARE(results.first().at(0).toString(), QStringLiteral("EAN-13"));
        QCOMPARE(results.first().at(1).toString(), QStringLiteral("4006381333931"));
        // The first code ends the scan by itself: the camera is stopped and the view is gone
        // without a call from the test.
        QVERIFY(!camera->running);
        QVERIFY(!scanner.cameraView());
        // A frame after the result changes nothing.
        emit camera->frameArrived(BarcodePictures::ean13(QStringLiteral("0012345678905")));
        QCOMPARE(results.count(), 1);
    }

    void camera_cancelButtonEndsTheScan()
    {
        auto *camera = new FakeCamera();
        CodeScanner scanner(camera, nullptr, std::make_shared<ZXingCodeReader>());
        QSignalSpy canceled(&scanner, &CodeScanner::canceled);
        scanner.open(QStringLiteral("Cancel"));
        // The click must emit canceled once, stop the camera and close the scanner, all before
        // mouseClick() returns, since nothing here waits.
        QTest::mouseClick(scanner.cancelButton(), Qt::LeftButton);
        QCOMPARE(canceled.count(), 1);
        QVERIFY(!camera->running);
        QVERIFY(!scanner.isOpen());
    }
};

// Supplies main() with a QApplication, which the widgets need. Qt Test calls initTestCase() once,
// then init() and cleanup() around each test function and each of its data rows, so every row gets
// a new stage.
QTEST_MAIN(TstScanner)
#include "tst_scanner.moc"
