#pragma once

#include "components/popups/BlankPopup.h"
#include "platform/PdfViewer.h"
#include "platform/VideoPlayer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// Shows one cached content file, named by its MD5 digest: a PDF in the document viewer over a white
// backdrop that covers the stage, an MP4 in the video player switched to full-screen. In customer mode the
// inactivity timer is paused while a display is open and started again when it ends (also when the display
// ends because the file failed). The caller hears nothing back.
class ContentDisplayController : public QObject
{
    Q_OBJECT
public:
    // The customer-mode inactivity timer as the display uses it.
    struct InactivityTimer
    {
        std::function<bool()> isRunning;
        std::function<void()> stop;
        std::function<void()> start;
    };

    static ContentDisplayController &getInstance();

    // Shows the cached file of `hash`; returns at once. Unknown digests, records without a URL and kinds
    // other than "pdf" and "mp4" are ignored; a cached copy gone from disk is logged.
    void showContent(const QString &hash, const QString &title = QString());

    // Replaces the timer the display pauses (tests; the app's start-up wiring).
    void setInactivityTimer(const InactivityTimer &timer);

    // True while an open display has stopped the inactivity timer and owes its restart.
    bool timerWasRunning() const { return m_timerWasRunning; }
    // The open displays (null when none).
    BlankPopup *pdfPopup() const { return m_pdfPopup; }
    PdfViewer *pdfViewer() const { return m_pdfViewer; }
    VideoPlayer *videoPlayer() const { return m_videoPlayer; }

    // The size the video player starts at, before it plays full-screen (pixels, not scaled).
    static constexpr int VIDEO_WIDTH = 1280;
    static constexpr int VIDEO_HEIGHT = 720;

private:
    ContentDisplayController();

    void showDocument(const QString &nativePath, const QString &title);
    void showVideo(const QString &nativePath);
    void closeDocument();
    void pauseTimer();
    void resumeTimer();

    InactivityTimer m_timer;
    bool m_timerWasRunning = false;
    QPointer<BlankPopup> m_pdfPopup;
    QPointer<PdfViewer> m_pdfViewer;
    QPointer<VideoPlayer> m_videoPlayer;
};
