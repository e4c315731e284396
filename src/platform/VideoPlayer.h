#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAudioOutput;
class QMediaPlayer;
class QPushButton;
class QSlider;
class QVideoWidget;

// The device's video player: one video file in a frame with playback controls (play/pause, position, and
// a done button that leaves full-screen). Full-screen here is the stage: the player then fills the widget
// it is put in and follows its size; otherwise it keeps the geometry it was given.
//
// Reports: playing each time playback starts, failed when the media cannot be played, fullScreenExited when
// the user leaves full-screen (done button or Escape). Playback starts by itself after open().
class VideoPlayer : public QWidget
{
    Q_OBJECT
public:
    explicit VideoPlayer(QWidget *parent = nullptr);
    ~VideoPlayer() override;

    void setDoneText(const QString &text);
    void setUiScale(double scale);

    // Starts playing `nativePath`.
    void open(const QString &nativePath);
    bool isFullScreen() const { return m_fullScreen; }
    void setFullScreen(bool on);
    // Leaves full-screen as the done button does.
    void exitFullScreen();

    bool hasPlayed() const { return m_hasPlayed; }
    QMediaPlayer *player() const { return m_player; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *playButton() const { return m_play; }

signals:
    void playing(const QString &report);
    void failed(const QString &report);
    void fullScreenExited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followParent();
    void layoutParts();
    void updateControls();
    void reportPlaying();

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QVideoWidget *m_video = nullptr;
    QWidget *m_controls = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_done = nullptr;
    QSlider *m_position = nullptr;
    QPointer<QWidget> m_watchedParent;
    QString m_path;
    QRect m_windowedGeometry;
    double m_scale = 1.0;
    bool m_fullScreen = false;
    bool m_hasPlayed = false;
    bool m_playingReported = false;
    bool m_failed = false;
};
