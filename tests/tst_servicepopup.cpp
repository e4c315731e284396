/*
 * Drives ServicePopup, TestModePopup and LoadingAnimation as real widgets on a shown stage and
 * checks their text, visibility, geometry and callbacks. One theme and one stage serve the whole
 * run, and PopUpManager gets that stage as its root before the first test. Fades, held-back
 * progress numbers and delayed removal run in the event loop, so many tests look once right after
 * a call and again after waiting. Deferred deletions are flushed by hand before a test asks
 * whether a popup is gone. Settings that outlive a single popup, such as the localization and the
 * progress interval, are put back after each test.
 */
#include "Model.h"
#include "Theme.h"
#include "components/LoadingAnimation.h"
#include "components/popups/ServicePopup.h"
#include "components/popups/TestModePopup.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/PopUpManager.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// Builds the smallest localization document that carries an OK text, in en-GB. The text goes into
// the XML as it is, without escaping, so it must not contain characters such as an ampersand or an
// angle bracket.
XmlElement localization(const QString &okText)
{
    return XmlElement::parse(
        QStringLiteral("<localization><ok><res lang=\"en-GB\">%1</res></ok></localization>").arg(okText));
}

// Carries out pending deleteLater() calls. processEvents() alone leaves deferred deletions waiting
// when it is called from within a test function, so they are sent explicitly first; the second
// call then delivers whatever the destructors have posted.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
} // namespace

// Qt Test runs the private slots in their order of declaration. A slot ending in _data supplies
// the rows for the test of the same name, and cleanup() runs after every row, so state left by one
// row does not reach the next.
class TestServicePopup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        Model &model = Model::getInstance();
        model.init();
        // A tablet at 1.5 times the design density, so sizes in design units and pixels differ.
        Runtime::getInstance().setStageSize(QSize(2048, 1536));
        Runtime::getInstance().setScreenDpi(396);
        model.isPhone = false;
        m_theme = std::make_unique<Theme>(true);
        model.theme = m_theme.get();
        // The size checks below are written as design units times 1.5. If the scale were different
        // they would fail one by one with misleading numbers; a failure here stops the run before
        // the first test.
        QCOMPARE(model.SCALE, 1.5);
        m_stage = std::make_unique<QWidget>();
        m_stage->resize(1200, 900);
        m_stage->show();
        PopUpManager::setRoot(m_stage.get());
    }

    // Runs after a failed test too. Popups made on the stack are already destroyed by then, so
    // what is left to remove here are heap popups whose test ended before its own clean-up.
    void cleanup()
    {
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        flushDeletes();
        Model::getInstance().writeDefaultLocalization();
        // The interval is static and shared by every ServicePopup. Without this line the 60
        // seconds set by one test would hold back the numbers in later ones.
        ServicePopup::setProgressInterval(ServicePopup::PROGRESS_INTERVAL_SECONDS);
    }

    // Model is a singleton that outlives this object and was given the bare theme pointer, so the
    // pointer is cleared before the theme is destroyed.
    void cleanupTestCase()
    {
        Model::getInstance().theme = nullptr;
        m_theme.reset();
        m_stage.reset();
    }

    void showMsg_opensModalCentredWithSpinner()
    {
        ServicePopup popup;
        popup.showMsg(QStringLiteral("Loading"));
        QVERIFY(popup.isShown());
        QVERIFY(PopUpManager::isModalPopUp(&popup));
        QCOMPARE(popup.headline(), QStringLiteral("Loading"));
        QVERIFY(popup.isSpinnerVisible());
        QVERIFY(!popup.isProgressVisible());
        QVERIFY(!popup.isSublineVisible());
        QVERIFY(!popup.hasOkButton());
        // 512 design units times 1.5 give 768 pixels.
        QCOMPARE(popup.width(), int(512 * 1.5));
        // QRectF keeps half pixels, which QRect::center() would round away. With a stage 1200 wide
        // and a popup 768 wide the left edge is at 216 and the centre at 216 + 384 = 600. The
        // tolerance of 0.5 covers an odd height, which cannot be centred on whole pixels.
        const QRectF g = popup.geometry();
        QVERIFY(qAbs(g.center().x() - m_stage->width() / 2.0) <= 0.5);
        QVERIFY(qAbs(g.center().y() - m_stage->height() / 2.0) <= 0.5);
        // The spinner is centred in the width; its picture stays inside the popup.
        QCOMPARE(qRound(popup.spinner()->origin().x()), popup.width() / 2);
        QVERIFY(popup.rect().contains(popup.spinner()->geometry()));
        // The background is the nine-slice "button-bg-white" drawn at SCALE.
        auto *bg = popup.findChild<Image *>();
        QVERIFY(bg);
        // The grid is the middle cell of the nine: it starts 6 in from the left and top and is 2
        // wide and 2 high. It stays in texture units, while the scale of 1.5 is kept beside it.
        QCOMPARE(bg->texture().grid, QRect(6, 6, 2, 2));
        QCOMPARE(bg->texture().scale, 1.5);
        QCOMPARE(bg->geometry(), popup.rect());
    }

    void showMsg_afterShowError_takesOkOutAndKeepsSublineAsBlank()
    {
        ServicePopup popup;
        popup.showError(QStringLiteral("Error"), QStringLiteral("Connection failed"));
        QVERIFY(popup.hasOkButton());
        QVERIFY(popup.isSublineVisible());
        popup.showMsg(QStringLiteral("Again"));
        QVERIFY(!popup.hasOkButton());
        // okButton() still answers after the button was taken out, so the widget is kept and
        // hidden, ready for the next error or confirmation.
        QVERIFY(popup.okButton()->isHidden());
        QVERIFY(popup.isSpinnerVisible());
        QCOMPARE(Kit::alpha(popup.spinner()), 1.0);
        QVERIFY(popup.isSublineVisible());
        // The old error text must go, yet the label stays visible. A single blank does both,
        // whereas the check for an empty subline would be a different state.
        QCOMPARE(popup.subline(), QStringLiteral(" "));
        // The spinner's fade-out of showError was replaced: it stays once that fade would have ended.
        QTest::qWait(int(ServicePopup::FADE_SECONDS * 1000) + 200);
        QVERIFY(popup.isSpinnerVisible());
        QCOMPARE(Kit::alpha(popup.spinner()), 1.0);
    }

    void showNums_thenShowMsg_bringsSpinnerBackAndHidesProgress()
    {
        ServicePopup popup;
        popup.showMsg(QStringLiteral("Uploading"));
        popup.showNums(QStringLiteral("42%"));
        // The spinner goes at once, without a fade.
        QVERIFY(!popup.isSpinnerVisible());
        QVERIFY(popup.isProgressVisible());
        QCOMPARE(popup.progressText(), QStringLiteral("42%"));
        QCOMPARE(popup.headline(), QStringLiteral("Uploading"));
        popup.showMsg(QStringLiteral("Next"));
        QVERIFY(!popup.isProgressVisible());
        QVERIFY(popup.isSpinnerVisible());
    }

    // Unlike showMsg, which replaces the headline and blanks the subline, showNums touches neither
    // text. It does take away the OK button, because a running number means work is going on
    // again.
    void showNums_leavesHeadlineAndSublineAndTakesOkOut()
    {
        ServicePopup popup;
        popup.showError(QStringLiteral("Head"), QStringLiteral("Sub"));
        popup.showNums(QStringLiteral("7%"));
        QCOMPARE(popup.headline(), QStringLiteral("Head"));
        QCOMPARE(popup.subline(), QStringLiteral("Sub"));
        QVERIFY(!popup.hasOkButton());
        QVERIFY(popup.isProgressVisible());
        // The fade-out showError started on the progress text must not hide it now.
        QTest::qWait(int(ServicePopup::FADE_SECONDS * 1000) + 200);
        QVERIFY(popup.isProgressVisible());
    }

    void showError_fadesSublineInAndBusyPartsOut()
    {
        ServicePopup popup;
        popup.showMsg(QStringLiteral("Busy"));
        popup.showNums(QStringLiteral("10%"));
        popup.showError(QStringLiteral("Error"), QStringLiteral("It failed"));
        QCOMPARE(popup.headline(), QStringLiteral("Error"));
        QCOMPARE(popup.subline(), QStringLiteral("It failed"));
        QVERIFY(popup.hasOkButton());
        // The subline starts fully transparent and reaches full opacity.
        QCOMPARE(Kit::alpha(popup.sublineLabel()), 0.0);
        QTRY_COMPARE(Kit::alpha(popup.sublineLabel()), 1.0);
        // The progress text counts as visible until its fade-out has ended, so it is polled. The
        // spinner was already hidden by showNums above and can be checked directly.
        QTRY_VERIFY(!popup.isProgressVisible());
        QVERIFY(!popup.isSpinnerVisible());
        // The OK button stands below the subline at the full inner width.
        const QRect ok = popup.okButton()->geometry();
        QVERIFY(ok.top() >= popup.sublineLabel()->geometry().bottom());
        QCOMPARE(ok.width(), popup.sublineLabel()->width());
        QCOMPARE(QRectF(ok).center().x(), popup.width() / 2.0);
        QVERIFY(popup.rect().contains(ok));
        QCOMPARE(popup.okButton()->label(), Model::getInstance().text(QStringLiteral("ok")));
    }

    // ---- progress at most once a frame
    // ---------------------------------------------------------------------

    // Shows "0%" after a message, then "1%" to "100%" in one go.
    static void progressBurst(ServicePopup &popup)
    {
        // The message makes 0% the first number after a change of what is shown, which is why it
        // appears without waiting. The loop processes no events, so a number that waits for a
        // timer cannot appear until the caller returns to the event loop.
        popup.showMsg(QStringLiteral("Processing"));
        for (int i = 0; i <= 100; ++i)
            popup.showNums(QString::number(i) + QLatin1Char('%'));
    }

    void progressBurst_showsFirstAtOnceAndLatestAfterTheFrame_data()
    {
        QTest::addColumn<double>("interval");
        // Long enough that the burst surely falls inside it.
        QTest::newRow("long-interval") << 1.0;
        QTest::newRow("one-frame") << ServicePopup::PROGRESS_INTERVAL_SECONDS;
    }

    void progressBurst_showsFirstAtOnceAndLatestAfterTheFrame()
    {
        QFETCH(double, interval);
        ServicePopup::setProgressInterval(interval);
        ServicePopup popup;
        progressBurst(popup);
        QVERIFY(popup.isProgressVisible());
        QVERIFY(!popup.isSpinnerVisible());
        // With the interval of one frame the burst may last longer than the interval, and a later
        // number may already be on show. The text right after the burst is certain only when the
        // interval is long.
        if (interval >= 1.0)
            QCOMPARE(popup.progressText(), QStringLiteral("0%"));
        // The final percent is shown once the interval has passed, with nothing more asked for.
        QTRY_COMPARE_WITH_TIMEOUT(popup.progressText(), QStringLiteral("100%"), 10000);
        QVERIFY(popup.isShown());
        QVERIFY(popup.isProgressVisible());
    }

    void progressHeldBack_givesWayToWhatFollows_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("showMsg") << "showMsg";
        QTest::newRow("showError") << "showError";
        QTest::newRow("showMsgConfirm") << "showMsgConfirm";
        QTest::newRow("remove") << "remove";
        QTest::newRow("remove-dispose") << "dispose";
    }

    // A number still waiting when another show call or a removal comes must be dropped. Otherwise
    // its timer would bring the progress text back over the new message or error. The popup lives
    // on the heap because the dispose row deletes it, and QPointer makes that deletion visible.
    void progressHeldBack_givesWayToWhatFollows()
    {
        QFETCH(QString, then);
        ServicePopup::setProgressInterval(0.2);
        QPointer<ServicePopup> popup = new ServicePopup();
        progressBurst(*popup);
        if (then == QLatin1String("showMsg"))
            popup->showMsg(QStringLiteral("Next"));
        else if (then == QLatin1String("showError"))
            popup->showError(QStringLiteral("Error"), QStringLiteral("It failed"));
        else if (then == QLatin1String("showMsgConfirm"))
            popup->showMsgConfirm(QStringLiteral("Done"), QStringLiteral("All there"));
        else
            popup->remove(0, then == QLatin1String("dispose"));
        // Past the interval and past the fade-out of the busy parts.
        QTest::qWait(int(ServicePopup::FADE_SECONDS * 1000) + 300);
        // The wait above was the fade plus 300 ms, which is also longer than the 200 ms interval,
        // so a number that was still due would have appeared by now. The flush completes the
        // deletion in the dispose row.
        flushDeletes();
        if (then == QLatin1String("dispose")) {
            QVERIFY(!popup);
            return;
        }
        QVERIFY(popup);
        // The number held back never came through.
        QVERIFY(popup->progressText() != QStringLiteral("100%"));
        if (then == QLatin1String("remove")) {
            QVERIFY(!popup->isShown());
        } else if (then == QLatin1String("showMsg")) {
            QVERIFY(!popup->isProgressVisible());
            QVERIFY(popup->isSpinnerVisible());
        } else {
            QVERIFY(popup->hasOkButton());
            QVERIFY(!popup->isProgressVisible());
        }
        delete popup.data();
    }

    // A new subline is no change of mode: the percent keeps its place in the popup, so the number
    // held back still arrives after its interval, beside the new subline.
    void progressHeldBack_survivesShowSubline()
    {
        ServicePopup::setProgressInterval(0.2);
        ServicePopup popup;
        progressBurst(popup);
        popup.showSubline(QStringLiteral("table 2 of 4"));
        QTRY_COMPARE_WITH_TIMEOUT(popup.progressText(), QStringLiteral("100%"), 10000);
        QCOMPARE(popup.subline(), QStringLiteral("table 2 of 4"));
    }

    void progressAfterAChangeOfWhatIsShown_showsAtOnce_data()
    {
        QTest::addColumn<QString>("between");
        QTest::newRow("showMsg") << "showMsg";
        QTest::newRow("showError") << "showError";
        QTest::newRow("remove") << "remove";
    }

    void progressAfterAChangeOfWhatIsShown_showsAtOnce()
    {
        QFETCH(QString, between);
        // A minute is far longer than the test runs. If the call in between did not end the
        // waiting time started by 10%, the text would still read 10% below; seeing 20% proves that
        // the next number counts as a first one.
        ServicePopup::setProgressInterval(60);
        ServicePopup popup;
        popup.showNums(QStringLiteral("10%"));
        if (between == QLatin1String("showMsg"))
            popup.showMsg(QStringLiteral("Next table"));
        else if (between == QLatin1String("showError"))
            popup.showError(QStringLiteral("Error"), QStringLiteral("It failed"));
        else
            popup.remove();
        popup.showNums(QStringLiteral("20%"));
        QCOMPARE(popup.progressText(), QStringLiteral("20%"));
        QVERIFY(popup.isShown());
        QVERIFY(popup.isProgressVisible());
        QVERIFY(!popup.isSpinnerVisible());
        QVERIFY(!popup.hasOkButton());
    }

    void showSubline_fadesInAndLeavesTheRest()
    {
        ServicePopup popup;
        popup.showError(QStringLiteral("Head"), QStringLiteral("First"));
        const int before = popup.height();
        popup.showSubline(
            QStringLiteral("A much longer second line that has to wrap inside the popup because it "
                           "does not fit on one line of its width"));
        QVERIFY(popup.hasOkButton());
        QCOMPARE(popup.headline(), QStringLiteral("Head"));
        QTRY_COMPARE(Kit::alpha(popup.sublineLabel()), 1.0);
        // The height follows the content.
        QVERIFY(popup.height() > before);
        QVERIFY(popup.okButton()->geometry().top() >= popup.sublineLabel()->geometry().bottom());
    }

    // The stored callback outlives remove() and a later confirmation that brings none of its own.
    // So the first OK runs the callback given before the removal and first becomes 1. In the
    // second half the later callback takes the place of the earlier one: first stays 1 and second
    // becomes 1.
    void ok_runsCallbackStoredBeforeRemove()
    {
        int first = 0;
        int second = 0;
        ServicePopup popup;
        popup.showMsgConfirm(QStringLiteral("H"), QStringLiteral("M"), false, 0, [&] { ++first; });
        popup.remove();
        QVERIFY(!popup.isShown());
        // Without a callback the stored one stays.
        popup.showMsgConfirm(QStringLiteral("H2"), QStringLiteral("M2"));
        popup.pressOk();
        QCOMPARE(first, 1);
        QVERIFY(!popup.isShown());
        // A given callback replaces a stored one.
        popup.showMsgConfirm(QStringLiteral("H"), QStringLiteral("M"), false, 0, [&] { ++first; });
        popup.showMsgConfirm(QStringLiteral("H"), QStringLiteral("M"), false, 0, [&] { ++second; });
        popup.pressOk();
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
    }

    // Pressing OK uses the callback up, whereas remove() alone keeps it. The second confirmation
    // brings no callback and finds none stored, so its tap only closes the popup and the count
    // stays at 1.
    void ok_twiceOnTwoConfirmations_runsCallbackOnce()
    {
        int calls = 0;
        ServicePopup popup;
        popup.showMsgConfirm(QStringLiteral("H"), QStringLiteral("M"), false, 0, [&] { ++calls; });
        // A real tap on the button.
        QTest::mouseClick(popup.okButton(), Qt::LeftButton, {}, popup.okButton()->rect().center());
        QCOMPARE(calls, 1);
        QVERIFY(!popup.isShown());
        popup.showMsgConfirm(QStringLiteral("H"), QStringLiteral("M"));
        QTest::mouseClick(popup.okButton(), Qt::LeftButton, {}, popup.okButton()->rect().center());
        QCOMPARE(calls, 1);
        QVERIFY(!popup.isShown());
        QVERIFY(!popup.hasCallback());
    }

    // An error that replaces an open confirmation does not cancel what was to happen on OK: the
    // callback given to showMsgConfirm runs when the error is acknowledged.
    void showError_keepsStoredCallback()
    {
        int calls = 0;
        ServicePopup popup;
        popup.showMsgConfirm(QStringLiteral("H"), QStringLiteral("M"), false, 0, [&] { ++calls; });
        popup.showError(QStringLiteral("E"), QStringLiteral("F"));
        popup.pressOk();
        QCOMPARE(calls, 1);
    }

    // OK runs the callback first and removes the popup afterwards. The headline shows that the
    // inner showMsg took effect, and the popup is closed all the same. A callback therefore cannot
    // keep this popup open by showing it again directly.
    void callbackThatShowsThePopupAgain_stillEndsWithRemove()
    {
        ServicePopup popup;
        popup.showMsgConfirm(QStringLiteral("H"), QStringLiteral("M"), false, 0,
                             [&] { popup.showMsg(QStringLiteral("from callback")); });
        popup.pressOk();
        QVERIFY(!popup.isShown());
        QCOMPARE(popup.headline(), QStringLiteral("from callback"));
    }

    // A removal with a delay stays due even if another message is shown meanwhile: the second
    // message disappears when the 0.3 seconds of the first are over. One signal is expected, and
    // the popup is left without a parent but alive.
    void delayedRemove_isNotWithdrawnByLaterShow()
    {
        ServicePopup popup;
        QSignalSpy removed(&popup, &ServicePopup::removed);
        popup.showMsg(QStringLiteral("First"));
        popup.remove(0.3);
        QVERIFY(popup.isShown());
        popup.showMsg(QStringLiteral("Second"));
        QVERIFY(popup.isShown());
        QTRY_VERIFY(!popup.isShown());
        QCOMPARE(removed.count(), 1);
        // Taken off, not disposed.
        QVERIFY(!popup.parentWidget());
    }

    void autoHide_removesAfterItsTime()
    {
        ServicePopup popup;
        popup.showError(QStringLiteral("E"), QStringLiteral("M"), true, 0.2);
        QVERIFY(popup.isShown());
        QTRY_VERIFY(!popup.isShown());
        // autoHide with no time leaves at once.
        popup.showMsg(QStringLiteral("M"), true, 0);
        QVERIFY(!popup.isShown());
    }

    // Even with dispose set, a popup that is not shown is neither deleted nor reported as removed,
    // so its creator still has to delete it. The flush comes before the check because a deferred
    // deletion would otherwise go unnoticed.
    void remove_whenNotShown_doesNothing()
    {
        auto *popup = new ServicePopup();
        QPointer<ServicePopup> guard = popup;
        QSignalSpy removed(popup, &ServicePopup::removed);
        popup->remove();
        popup->remove(0, true);
        flushDeletes();
        QVERIFY(guard);
        QCOMPARE(removed.count(), 0);
        delete popup;
    }

    void remove_withDispose_deletesThePopup()
    {
        auto *popup = new ServicePopup();
        QPointer<ServicePopup> guard = popup;
        popup->showMsg(QStringLiteral("x"));
        popup->remove(0, true);
        // The popup has left the manager by the time remove() returns. The object itself may last
        // until deferred deletions are carried out, so the guard is asked after the flush.
        QVERIFY(!PopUpManager::isPopUp(popup));
        flushDeletes();
        QVERIFY(!guard);
    }

    // Three different texts show which moment counts: Before is set at construction, Shown at the
    // first showing and Later after it. The label stays at Shown, so a popup already shown once
    // does not follow a change of language.
    void okText_isTakenAtFirstShowingAndKept()
    {
        Model &model = Model::getInstance();
        model.local = localization(QStringLiteral("Before"));
        ServicePopup popup;
        // Built at the first showing, not when created.
        model.local = localization(QStringLiteral("Shown"));
        popup.showError(QStringLiteral("E"), QStringLiteral("M"));
        QCOMPARE(popup.okButton()->label(), QStringLiteral("Shown"));
        popup.remove();
        model.local = localization(QStringLiteral("Later"));
        popup.showError(QStringLiteral("E"), QStringLiteral("M"));
        QCOMPARE(popup.okButton()->label(), QStringLiteral("Shown"));
    }

    // showMsg puts neither the progress text nor the OK button on show, yet both can be asked for
    // their style names here.
    void styleNames_areThePopupOnes()
    {
        ServicePopup popup;
        popup.showMsg(QStringLiteral("x"));
        QCOMPARE(popup.headlineLabel()->styleNames(), QStringList{QStringLiteral("label-popup-headline")});
        QCOMPARE(popup.sublineLabel()->styleNames(), QStringList{QStringLiteral("label-popup-text")});
        QCOMPARE(popup.progressLabel()->styleNames(), QStringList{QStringLiteral("label-popup-num")});
        QCOMPARE(popup.okButton()->styleNames(), QStringList{QStringLiteral("button-content")});
    }

    // This popup is put up by its caller through PopUpManager, whereas ServicePopup opens itself.
    // Its OK button also disposes of it, so it must be on the heap and the test does not delete
    // it. The expected width is 640 times 1.5, which is 960.
    void testModePopup_showsWarningAndDisposesOnOk()
    {
        Model &model = Model::getInstance();
        auto *popup = new TestModePopup();
        QPointer<TestModePopup> guard = popup;
        PopUpManager::addPopUp(popup, true, true);
        QCOMPARE(popup->headlineLabel()->text(), model.text(QStringLiteral("warning")) + QStringLiteral(":"));
        QCOMPARE(popup->textLabel()->text(), model.text(QStringLiteral("testModeWarning")));
        // Two empty texts would compare equal as well, so the warning must have content for the
        // comparison above to mean anything.
        QVERIFY(!popup->textLabel()->text().isEmpty());
        QVERIFY(popup->textLabel()->wordWrap());
        QCOMPARE(popup->headlineLabel()->styleNames(), QStringList{QStringLiteral("label-popup-headline")});
        QCOMPARE(popup->textLabel()->styleNames(), QStringList{QStringLiteral("label-popup-text")});
        QVERIFY(popup->okButton()->styleNames().isEmpty());
        QCOMPARE(popup->okButton()->label(), model.text(QStringLiteral("ok")));
        QCOMPARE(popup->width(), int(640 * 1.5));
        QVERIFY(popup->rect().contains(popup->okButton()->geometry()));
        QVERIFY(popup->okButton()->geometry().top() >= popup->textLabel()->geometry().bottom());
        QVERIFY(qAbs(QRectF(popup->geometry()).center().x() - m_stage->width() / 2.0) <= 0.5);
        QTest::mouseClick(popup->okButton(), Qt::LeftButton, {}, popup->okButton()->rect().center());
        QVERIFY(!PopUpManager::isPopUp(popup));
        flushDeletes();
        QVERIFY(!guard);
    }

    void loadingAnimation_turnsOnlyOnStageAndResumes()
    {
        QWidget holder;
        holder.resize(200, 200);
        auto *spinner = new LoadingAnimation(&holder);
        QCOMPARE(spinner->pictureSize(), QSizeF(96, 96));
        // The reported size is half the picture in each direction, 48 against 96, while the widget
        // itself covers the whole picture.
        QCOMPARE(spinner->reportedSize(), QSizeF(48, 48));
        QCOMPARE(spinner->size(), QSize(96, 96));
        spinner->setOrigin(QPointF(100, 100));
        QCOMPARE(spinner->origin(), QPointF(100, 100));
        // Off the stage it stands still.
        QVERIFY(!spinner->isTurning());
        QCOMPARE(spinner->angle(), 0.0);
        holder.show();
        // Waiting for three steps, 0.3 radians, shows that the timer keeps running and did not
        // fire just once.
        QTRY_VERIFY(spinner->angle() >= 3 * LoadingAnimation::TURN_PER_FRAME);
        holder.hide();
        const double stopped = spinner->angle();
        QVERIFY(!spinner->isTurning());
        QTest::qWait(100);
        QCOMPARE(spinner->angle(), stopped);
        // Back on the stage it goes on from where it stood, a tenth of a radian per frame.
        holder.show();
        // No events have been processed since show(), so no frame can have run and the angle must
        // still be the one it stopped at.
        QCOMPARE(spinner->angle(), stopped);
        QTRY_VERIFY(spinner->angle() > stopped);
        // Whole steps show that the time spent hidden was not added to the angle. From 0.3 to 0.5,
        // for example, are two steps of 0.1; the small tolerance takes up floating-point error.
        const double steps = (spinner->angle() - stopped) / LoadingAnimation::TURN_PER_FRAME;
        QVERIFY(qAbs(steps - qRound(steps)) < 1e-6);
        // Taken off its parent is off the stage too.
        spinner->setParent(nullptr);
        QVERIFY(!spinner->isTurning());
        // Without a parent the holder no longer deletes the spinner, so the test has to.
        delete spinner;
    }

    void loadingAnimation_tintIsTheColourAtCreation()
    {
        Theme &theme = *Model::getInstance().theme;
        const quint32 saved = theme.COLOR_EDITOR_ICON;
        theme.COLOR_EDITOR_ICON = 0x123456;
        LoadingAnimation first;
        theme.COLOR_EDITOR_ICON = 0x654321;
        LoadingAnimation second;
        // The colour is put back before the comparisons, because a failing QCOMPARE returns from
        // the function and would leave the changed theme to the tests that follow.
        theme.COLOR_EDITOR_ICON = saved;
        QCOMPARE(first.tint(), 0x123456u);
        QCOMPARE(second.tint(), 0x654321u);
    }

private:
    std::unique_ptr<Theme> m_theme;
    // Root of the popups. Centring is measured against its 1200 by 900 pixels, not against the
    // 2048 by 1536 given to Runtime.
    std::unique_ptr<QWidget> m_stage;
};

QTEST_MAIN(TestServicePopup)
#include "tst_servicepopup.moc"
