#pragma once

#include "kit/KitWidget.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

class Label;
class Button;
class Image;
class LoadingAnimation;
class LayoutGroup;
class QTimer;

// The modal status popup every long operation reports in: a busy message with a turning spinner, a progress
// text, a second line, an error with an OK button, or a confirmation whose OK button runs a callback once.
//
// From top to bottom: the headline ("label-popup-headline"), the subline ("label-popup-text", hidden at
// first), then below the subline either the progress text ("label-popup-num") and the spinner sharing one
// place, or the OK button ("button-content") at full inner width. 512 x SCALE wide, as high as its content,
// over a nine-slice of the atlas texture "button-bg-white". Every operation lays it out again; a shown
// popup stays centred on the stage. The popup is built for its first showing (the OK text is taken then).
class ServicePopup : public KitWidget
{
    Q_OBJECT
public:
    static constexpr double FADE_SECONDS = 0.5;
    // The duration of every fade of every status popup (FADE_SECONDS unless changed). Tools that render the
    // popups set 0: the fades then end on the next turn of the event loop.
    static double fadeDuration();
    static void setFadeDuration(double seconds);
    // A progress text is shown at most once a frame: one that comes sooner after the last shown is held
    // back, and the latest held back is shown when the frame has passed. Tests may lengthen the interval.
    static constexpr double PROGRESS_INTERVAL_SECONDS = 0.016;
    static double progressInterval();
    static void setProgressInterval(double seconds);

    explicit ServicePopup(QWidget *parent = nullptr);
    ~ServicePopup() override;

    QString styleLookupKey() const override { return QStringLiteral("ServicePopup"); }

    void showMsg(const QString &value, bool autoHide = false, double autoHideTime = 0);
    void showNums(const QString &value);
    void showSubline(const QString &value);
    void showError(const QString &headline, const QString &error, bool autoHide = false,
                   double autoHideTime = 0);
    void showMsgConfirm(const QString &headline, const QString &msg, bool autoHide = false,
                        double autoHideTime = 0, std::function<void()> callback = {});
    // delay > 0: leaves the pop-up layer `delay` seconds later (never withdrawn, never disposed); otherwise
    // leaves at once and is disposed (deleted later) when `dispose` is set. Off the layer: does nothing.
    void remove(double delay = 0, bool dispose = false);

    // State, for owners and tests.
    bool isShown() const;
    QString headline() const;
    QString subline() const;
    QString progressText() const;
    bool hasOkButton() const;
    bool isSpinnerVisible() const;
    bool isProgressVisible() const;
    bool isSublineVisible() const;
    bool hasCallback() const { return bool(m_callback); }
    // Presses the OK button (what a tap on it does).
    void pressOk();

    // The parts, for tests and the screenshot tool (null before the first showing).
    Label *headlineLabel() const { return m_headline; }
    Label *sublineLabel() const { return m_subline; }
    Label *progressLabel() const { return m_progress; }
    LoadingAnimation *spinner() const { return m_spinner; }
    Button *okButton() const { return m_ok; }

    QSize sizeHint() const override;

signals:
    // The popup left the pop-up layer.
    void removed();

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void showIfHidden();
    void applyNums(const QString &value);
    void showHeldNums();
    // Forgets a held-back progress text: what the popup shows next replaces it.
    void dropHeldNums();
    void putOkButtonIn();
    void takeOkButtonOut();
    // Fades the progress text and the spinner out and hides them when the fade ends.
    void fadeOutBusyParts();
    void relayout();
    void takeOff(bool dispose);

    Image *m_background = nullptr;
    Label *m_headline = nullptr;
    Label *m_subline = nullptr;
    Label *m_progress = nullptr;
    LoadingAnimation *m_spinner = nullptr;
    Button *m_ok = nullptr;
    bool m_okIn = false;
    std::function<void()> m_callback;
    QSize m_contentSize;
    // When the progress text was last shown, and the one held back since.
    QElapsedTimer m_numsShownAt;
    QString m_heldNums;
    QTimer *m_numsTimer = nullptr;
};
