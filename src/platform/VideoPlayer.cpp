/*
 * Plays one local video in a widget with its own control bar, either at a given geometry or
 * filling its parent. open() resets the report flags and starts the player; the player's signals
 * then update the slider and the play button and lead to the playing and failed reports. In
 * full-screen an event filter on the parent keeps the geometry in step with it. The done button
 * and Escape both end in exitFullScreen(), and sizes are derived from one scale factor in
 * layoutParts().
 */
#include "platform/VideoPlayer.h"

#include <QAudioOutput>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMediaPlayer>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <QVideoWidget>

VideoPlayer::VideoPlayer(QWidget *parent) : QWidget(parent)
{
    // The GStreamer backend plays MP4/H.264 headless as well; it is the one the deployment installs.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    setAccessibleName(QStringLiteral("Video"));
    setFocusPolicy(Qt::StrongFocus);
    // Created after the environment variable is set, since Qt Multimedia chooses its backend when
    // it is first used.
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    m_video = new QVideoWidget(this);
    m_video->setAccessibleName(QStringLiteral("Video picture"));
    m_player->setVideoOutput(m_video);

    m_controls = new QWidget(this);
    m_controls->setAccessibleName(QStringLiteral("Playback controls"));
    m_play = new QPushButton(m_controls);
    m_play->setFlat(true);
    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    m_position = new QSlider(Qt::Horizontal, m_controls);
    m_position->setAccessibleName(QStringLiteral("Position"));
    m_position->setRange(0, 0);
    // sliderMoved comes from the user's dragging alone, so the setValue() calls made during
    // playback do not seek.
    connect(m_position, &QSlider::sliderMoved, m_player, &QMediaPlayer::setPosition);
    m_done = new QPushButton(m_controls);
    m_done->setFlat(true);
    setDoneText(QStringLiteral("Done"));
    connect(m_done, &QPushButton::clicked, this, &VideoPlayer::exitFullScreen);

    // The slider works in int milliseconds; longer values are capped at INT_MAX, about 24.8 days.
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 d) { m_position->setRange(0, int(qMin<qint64>(d, INT_MAX))); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 p) {
        // While the user holds the handle, playback must not pull it away.
        if (!m_position->isSliderDown())
            m_position->setValue(int(qMin<qint64>(p, INT_MAX)));
    });
    // The backend enters the playing state as soon as it is asked to; the video plays once its media is also
    // loaded. Each such start is reported once.
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        // Leaving the playing state re-arms the report, so resuming after a pause emits playing()
        // again.
        if (state != QMediaPlayer::PlayingState)
            m_playingReported = false;
        updateControls();
        reportPlaying();
    });
    // Connected here as well as to the state change, because either the media or the playing state
    // may be the last to become ready.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &VideoPlayer::reportPlaying);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        m_failed = true;
        emit failed(QStringLiteral("VideoPlayer: ") + QFileInfo(m_path).fileName() + QStringLiteral(": ") +
                    text);
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        // Invalid media may already have been reported through errorOccurred; the flag keeps this
        // path from reporting it a second time.
        if (status == QMediaPlayer::InvalidMedia && !m_failed) {
            m_failed = true;
            emit failed(QStringLiteral("VideoPlayer: ") + QFileInfo(m_path).fileName() +
                        QStringLiteral(": invalid media"));
        }
    });
    updateControls();
}

VideoPlayer::~VideoPlayer()
{
    // Stopped while the controls still exist, because the state change runs the handler that
    // updates the play button.
    m_player->stop();
}

void VideoPlayer::reportPlaying()
{
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    const bool loaded = status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
                        status == QMediaPlayer::BufferedMedia;
    if (m_failed || m_playingReported || !loaded || m_player->playbackState() != QMediaPlayer::PlayingState)
        return;
    m_playingReported = true;
    m_hasPlayed = true;
    emit playing(QStringLiteral("VideoPlayer: playing ") + QFileInfo(m_path).fileName());
}

void VideoPlayer::setDoneText(const QString &text)
{
    m_done->setText(text);
    m_done->setAccessibleName(text);
}

void VideoPlayer::setUiScale(double scale)
{
    // Zero, negative and NaN scales count as 1. A scale of 0.5 gives a 15 pixel font; at 0.01 the
    // product truncates to 0 and is raised to 1, as a pixel size must be positive.
    m_scale = scale > 0 ? scale : 1.0;
    QFont f = font();
    f.setPixelSize(qMax(1, int(30 * m_scale)));
    f.setBold(true);
    for (QWidget *w : {static_cast<QWidget *>(m_play), static_cast<QWidget *>(m_done)}) {
        w->setFont(f);
        QPalette p = w->palette();
        p.setColor(QPalette::ButtonText, Qt::white);
        w->setPalette(p);
    }
    // The done button's size hint depends on the font just set, so the parts are placed again.
    layoutParts();
}

void VideoPlayer::open(const QString &nativePath)
{
    // Path and flags are reset before setSource() and play(), whose signals may already read them.
    m_path = nativePath;
    m_hasPlayed = false;
    m_playingReported = false;
    m_failed = false;
    m_player->setSource(QUrl::fromLocalFile(nativePath));
    m_player->play();
}

void VideoPlayer::setFullScreen(bool on)
{
    // A repeated call must not run on, or the saved windowed geometry would be replaced by the
    // full-screen one.
    if (on == m_fullScreen)
        return;
    // Set before followParent(), which does nothing while the flag is false.
    m_fullScreen = on;
    if (on) {
        m_windowedGeometry = geometry();
        followParent();
    } else {
        if (m_watchedParent)
            m_watchedParent->removeEventFilter(this);
        m_watchedParent = nullptr;
        if (m_windowedGeometry.isValid())
            setGeometry(m_windowedGeometry);
    }
    setFocus();
}

void VideoPlayer::exitFullScreen()
{
    // Outside full-screen the signal is still emitted, but playback is not paused.
    if (!m_fullScreen) {
        // The done button also ends a player that never got to full-screen (one that failed, say).
        emit fullScreenExited();
        return;
    }
    setFullScreen(false);
    m_player->pause();
    emit fullScreenExited();
}

void VideoPlayer::followParent()
{
    if (!m_fullScreen)
        return;
    QWidget *parent = parentWidget();
    // The filter moves along with the player: it is taken off the old parent before the new one is
    // watched. Without a parent the geometry stays as it is.
    if (parent != m_watchedParent) {
        if (m_watchedParent)
            m_watchedParent->removeEventFilter(this);
        m_watchedParent = parent;
        if (parent)
            parent->installEventFilter(this);
    }
    if (parent)
        setGeometry(parent->rect());
}

bool VideoPlayer::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        followParent();
    return QWidget::event(event);
}

bool VideoPlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        followParent();
    return QWidget::eventFilter(watched, event);
}

void VideoPlayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        exitFullScreen();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        // Goes through the button, so Space and a click share one play/pause toggle.
        m_play->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VideoPlayer::updateControls()
{
    const bool isPlaying = m_player->playbackState() == QMediaPlayer::PlayingState;
    const QString text = isPlaying ? QStringLiteral("\u2016") : QStringLiteral("\u25B6");
    m_play->setText(text);
    m_play->setAccessibleName(isPlaying ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

void VideoPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void VideoPlayer::layoutParts()
{
    // At scale 1 and 1280x720 the bar takes 88 pixels and the picture 632. A done button with a
    // hint of 100 gets 148, leaving 1044 for the slider. The done button never exceeds a third of
    // the width, and the qMax calls keep a tiny widget from producing negative sizes.
    const int barHeight = int(88 * m_scale);
    const int pad = int(24 * m_scale);
    m_video->setGeometry(0, 0, width(), qMax(0, height() - barHeight));
    m_controls->setGeometry(0, height() - barHeight, width(), barHeight);
    const int playWidth = barHeight;
    const int doneWidth = qMin(width() / 3, m_done->sizeHint().width() + 2 * pad);
    m_play->setGeometry(0, 0, playWidth, barHeight);
    m_done->setGeometry(width() - doneWidth, 0, doneWidth, barHeight);
    m_position->setGeometry(playWidth, 0, qMax(0, width() - playWidth - doneWidth), barHeight);
}

void VideoPlayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}
