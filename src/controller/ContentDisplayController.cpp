/*
 * Resolves a digest to a file on disk and opens the viewer that fits its kind. Viewer signals
 * drive the rest: they pause and resume the inactivity timer, start full-screen playback and take
 * the widgets off the stage. A viewer is disconnected before it is removed, so that its own
 * closing does not run the handlers a second time. Documents and videos share the flag
 * m_timerWasRunning, which carries an owed timer restart from one display to the next.
 */
#include "controller/ContentDisplayController.h"

#include "Model.h"
#include "Theme.h"
#include "components/popups/BlankPopup.h"
#include "kit/PopUpManager.h"
#include "kit/Tween.h"
#include "platform/PdfViewer.h"
#include "platform/VideoPlayer.h"
#include "utils/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

ContentDisplayController &ContentDisplayController::getInstance()
{
    // Created on first use and not deleted, so it takes no part in the destruction of statics at
    // exit.
    static ContentDisplayController *instance = new ContentDisplayController();
    return *instance;
}

ContentDisplayController::ContentDisplayController()
{
    // Until the app wires its inactivity timer in, there is none to pause.
    m_timer.isRunning = [] { return false; };
    m_timer.stop = [] {};
    m_timer.start = [] {};
}

void ContentDisplayController::setInactivityTimer(const InactivityTimer &timer)
{
    // A restart still owed is kept and goes to the new timer's start().
    m_timer = timer;
}

void ContentDisplayController::showContent(const QString &hash, const QString &title)
{
    const Model &m = Model::getInstance();
    // constFind leaves the map unchanged for an unknown digest, where operator[] could add an
    // empty record.
    const auto it = m.localFiles.constFind(hash);
    if (it == m.localFiles.constEnd() || it->url.isEmpty())
        return;
    const QString url = it->url;
    const QString kind = url.right(3);
    // A URL that is not a local file gives an empty path and ends in the same log line as a file
    // that is gone.
    const QString path = QUrl(url).toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Logger::getInstance().log(QStringLiteral("file not found: ") + url);
        return;
    }
    const QString nativePath = QDir::toNativeSeparators(path);
    if (kind == QLatin1String("pdf"))
        showDocument(nativePath, title);
    else if (kind == QLatin1String("mp4"))
        showVideo(nativePath);
}

void ContentDisplayController::showDocument(const QString &nativePath, const QString &title)
{
    const Model &m = Model::getInstance();
    // One document at a time: a second one replaces the first.
    if (m_pdfViewer)
        closeDocument();

    auto *popup = new BlankPopup();
    popup->setAccessibleName(title);
    popup->setGeometry(QRect(QPoint(0, 0), PopUpManager::stageSize()));
    m_pdfPopup = popup;
    // The backdrop goes up before the document is opened, so a failed load also has to take it
    // down; closeDocument does both.
    PopUpManager::addPopUp(popup, true, false);

    auto *viewer = new PdfViewer();
    // Stored before open(), so that closeDocument finds the viewer whichever signal calls it.
    m_pdfViewer = viewer;
    viewer->setUiScale(m.SCALE);
    viewer->setTexts(m.text(QStringLiteral("done")), m.text(QStringLiteral("page")),
                     m.text(QStringLiteral("of")));
    if (m.theme)
        viewer->setColors(Kit::rgb24(m.theme->COLOR_HEADER_BG), Kit::rgb24(m.theme->COLOR_HEADER_TEXT));
    viewer->setTitle(title);
    viewer->setTitleBarVisible(true);
    viewer->setGeometry(QRect(QPoint(0, 0), PopUpManager::stageSize()));
    // Paused when the document appears, not when it is requested: a failed load has not stopped
    // the timer itself.
    connect(viewer, &PdfViewer::shown, this, [this] { pauseTimer(); });
    connect(viewer, &PdfViewer::hidden, this, [this] {
        closeDocument();
        resumeTimer();
    });
    // resumeTimer matters here when this document replaced one that had stopped the timer:
    // showDocument closes the old one without resuming, and the debt is paid on failure.
    connect(viewer, &PdfViewer::loadFailed, this, [this](const QString &report) {
        Logger::getInstance().log(report);
        closeDocument();
        resumeTimer();
    });
    // A file that does not load is never shown; its failure arrives after this call.
    if (viewer->open(nativePath)) {
        PopUpManager::addPopUp(viewer, false, false);
        viewer->show();
        viewer->setFocus();
    }
}

void ContentDisplayController::closeDocument()
{
    if (m_pdfViewer) {
        PdfViewer *viewer = m_pdfViewer;
        // hide() could raise hidden, whose handler calls closeDocument and resumeTimer; cutting
        // the connections first leaves both decisions to the caller.
        disconnect(viewer, nullptr, this, nullptr);
        m_pdfViewer = nullptr;
        viewer->hide();
        // A viewer whose load failed was not put on the stage. It is deleted later, not at once,
        // because this can run inside its own loadFailed signal.
        if (PopUpManager::isPopUp(viewer))
            PopUpManager::removePopUp(viewer, true);
        else
            viewer->deleteLater();
    }
    if (m_pdfPopup) {
        BlankPopup *popup = m_pdfPopup;
        m_pdfPopup = nullptr;
        PopUpManager::removePopUp(popup, true);
    }
}

void ContentDisplayController::showVideo(const QString &nativePath)
{
    const Model &m = Model::getInstance();
    // One video at a time: a player still on the stage goes first (the restart it owes carries over).
    if (m_videoPlayer) {
        VideoPlayer *old = m_videoPlayer;
        disconnect(old, nullptr, this, nullptr);
        m_videoPlayer = nullptr;
        PopUpManager::removePopUp(old, true);
    }
    // Paused before playback is known to work, so the failure branch below has to resume it.
    pauseTimer();

    auto *player = new VideoPlayer();
    m_videoPlayer = player;
    player->setUiScale(m.SCALE);
    player->setDoneText(m.text(QStringLiteral("done")));
    player->setGeometry(0, 0, VIDEO_WIDTH, VIDEO_HEIGHT);
    connect(player, &VideoPlayer::playing, this, [player](const QString &report) {
        Logger::getInstance().log(report);
        player->setFullScreen(true);
    });
    connect(player, &VideoPlayer::failed, this, [this, player](const QString &report) {
        Logger::getInstance().log(report);
        // A video that never played goes at once; one that played stays until the user leaves it.
        if (!player->hasPlayed() && player == m_videoPlayer) {
            disconnect(player, nullptr, this, nullptr);
            m_videoPlayer = nullptr;
            PopUpManager::removePopUp(player, true);
            resumeTimer();
        }
    });
    connect(player, &VideoPlayer::fullScreenExited, this, [this, player] {
        // Disconnected at once, so a second exit signal during the delay does not schedule a
        // second removal.
        disconnect(player, &VideoPlayer::fullScreenExited, this, nullptr);
        // The guarded pointer turns null if the player is deleted during the delay.
        Tween::delayedCall(this, 0.1, [this, p = QPointer<VideoPlayer>(player)] {
            if (p) {
                disconnect(p, nullptr, this, nullptr);
                if (p == m_videoPlayer)
                    m_videoPlayer = nullptr;
                PopUpManager::removePopUp(p, true);
            }
            resumeTimer();
        });
    });
    PopUpManager::addPopUp(player, false, false);
    player->show();
    // Opened last, when the handlers for playing and failed are in place.
    player->open(nativePath);
}

void ContentDisplayController::pauseTimer()
{
    if (!Model::getInstance().customerMode)
        return;
    // A restart owed by a display that this one replaced stays owed.
    if (m_timer.isRunning && m_timer.isRunning()) {
        // The flag is set here but not cleared: if a second display finds the timer already
        // stopped, the true left by the first one stands.
        m_timerWasRunning = true;
        if (m_timer.stop)
            m_timer.stop();
    }
}

void ContentDisplayController::resumeTimer()
{
    // A restart owed when customer mode was left meanwhile is dropped, not carried to a later display.
    const bool owed = m_timerWasRunning;
    // Cleared before start(), so one pause leads to at most one restart.
    m_timerWasRunning = false;
    if (!Model::getInstance().customerMode || !owed)
        return;
    if (m_timer.start)
        m_timer.start();
}
