#include "components/popups/ServicePopup.h"

#include "Model.h"
#include "components/LoadingAnimation.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/PopUpManager.h"
#include "kit/TextureAtlas.h"
#include "kit/Tween.h"

#include <QPointer>
#include <QTimer>
#include <cmath>

namespace {
constexpr double POPUP_WIDTH = 512;
// The stretchable centre of "button-bg-white", in texture pixels.
const QRect BACKGROUND_GRID(6, 6, 2, 2);

double g_fadeDuration = ServicePopup::FADE_SECONDS;
double g_progressInterval = ServicePopup::PROGRESS_INTERVAL_SECONDS;

int labelHeight(const Label *label, int width)
{
    return label->wordWrap() ? label->heightForWidth(width) : label->sizeHint().height();
}
} // namespace

ServicePopup::ServicePopup(QWidget *parent) : KitWidget(parent) {}

double ServicePopup::fadeDuration()
{
    return g_fadeDuration;
}

void ServicePopup::setFadeDuration(double seconds)
{
    g_fadeDuration = qMax(0.0, seconds);
}

double ServicePopup::progressInterval()
{
    return g_progressInterval;
}

void ServicePopup::setProgressInterval(double seconds)
{
    g_progressInterval = qMax(0.0, seconds);
}

// Deleting the popup while it is shown takes it off the layer too (the pop-up manager notices).
ServicePopup::~ServicePopup() = default;

void ServicePopup::initialize()
{
    build();
}

void ServicePopup::build()
{
    const Model &model = Model::getInstance();
    const double scale = model.SCALE > 0 ? model.SCALE : 1.0;
    setAccessibleName(QStringLiteral("status"));

    m_background = new Image(this);
    Texture bg = model.atlas ? model.atlas->getTexture(QStringLiteral("button-bg-white")) : Texture();
    if (!bg.isNull())
        m_background->setTexture(bg.withGrid(BACKGROUND_GRID).withScale(scale));
    m_background->setMaintainAspectRatio(false);
    m_background->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_headline = new Label(this);
    m_headline->setStyleName(QStringLiteral("label-popup-headline"));
    m_subline = new Label(this);
    m_subline->setStyleName(QStringLiteral("label-popup-text"));
    m_subline->hide();
    m_progress = new Label(this);
    m_progress->setStyleName(QStringLiteral("label-popup-num"));
    m_progress->hide();
    m_spinner = new LoadingAnimation(this);
    // Built now for the first showing and kept: the OK text is the one of that moment.
    m_ok = new Button(model.text(QStringLiteral("ok")), this);
    m_ok->setStyleName(QStringLiteral("button-content"));
    m_ok->setAccessibleName(m_ok->label());
    m_ok->hide();
    connect(m_ok, &Button::triggered, this, &ServicePopup::pressOk);

    // Styled before the first measuring, so the sizes are the themed ones.
    for (StyleTarget *t : std::initializer_list<StyleTarget *>{m_background, m_headline, m_subline,
                                                               m_progress, m_spinner, m_ok})
        t->ensureInitialized();
    // Error texts may be long; they wrap inside the popup's width.
    m_subline->setWordWrap(true);
    m_headline->setWordWrap(true);
    relayout();
}

QSize ServicePopup::sizeHint() const
{
    if (m_contentSize.isValid())
        return m_contentSize;
    const double scale = Model::getInstance().SCALE > 0 ? Model::getInstance().SCALE : 1.0;
    return QSize(int(POPUP_WIDTH * scale), int(POPUP_WIDTH * scale / 2));
}

void ServicePopup::relayout()
{
    if (!m_headline)
        return;
    const Model &model = Model::getInstance();
    const double scale = model.SCALE > 0 ? model.SCALE : 1.0;
    const int width = int(POPUP_WIDTH * scale);
    const int pad = model.GRID_UNIT / 2;
    const int gap = model.GRID_UNIT / 4;
    const int inner = width - 2 * pad;

    int y = pad;
    const int headH = labelHeight(m_headline, inner);
    m_headline->setGeometry(pad, y, inner, headH);
    y += headH;
    if (!m_subline->isHidden()) {
        y += gap;
        const int h = labelHeight(m_subline, inner);
        m_subline->setGeometry(pad, y, inner, h);
        y += h;
    }
    if (m_okIn) {
        // The button stands below the subline instead of the progress text and the spinner; parts still
        // fading out stay where they were until they are hidden.
        y += gap;
        const int h = qMax(m_ok->sizeHint().height(), 1);
        m_ok->setGeometry(pad, y, inner, h);
        y += h;
    } else if (!m_progress->isHidden() || !m_spinner->isHidden()) {
        y += gap;
        const int progressH = m_progress->isHidden() ? 0 : labelHeight(m_progress, inner);
        const int spinnerH = m_spinner->isHidden() ? 0 : int(std::ceil(m_spinner->reportedSize().height()));
        const int h = qMax(progressH, spinnerH);
        m_progress->setGeometry(pad, y + (h - progressH) / 2, inner, progressH);
        m_spinner->setOrigin(QPointF(width / 2.0, y + h / 2.0));
        y += h;
    }
    y += pad;
    m_contentSize = QSize(width, y);
    updateGeometry();
    // Sized here, so a shown popup takes its new height at once (the pop-up manager re-centres it).
    resize(m_contentSize);
    m_background->setGeometry(rect());
    m_background->lower();
}

void ServicePopup::resizeEvent(QResizeEvent *event)
{
    KitWidget::resizeEvent(event);
    if (m_background)
        m_background->setGeometry(rect());
}

void ServicePopup::showIfHidden()
{
    if (!isShown())
        PopUpManager::addPopUp(this, true, true);
}

void ServicePopup::putOkButtonIn()
{
    m_okIn = true;
    m_ok->show();
    m_ok->raise();
}

void ServicePopup::takeOkButtonOut()
{
    m_okIn = false;
    m_ok->hide();
}

void ServicePopup::showMsg(const QString &value, bool autoHide, double autoHideTime)
{
    ensureInitialized();
    dropHeldNums();
    m_headline->setText(value);
    // The subline keeps its visibility; only its text goes.
    m_subline->setText(QStringLiteral(" "));
    Tween::stopFade(m_progress);
    m_progress->hide();
    Tween::stopFade(m_spinner);
    Kit::setAlpha(m_spinner, 1.0);
    m_spinner->show();
    takeOkButtonOut();
    relayout();
    showIfHidden();
    if (autoHide)
        remove(autoHideTime);
}

void ServicePopup::showNums(const QString &value)
{
    ensureInitialized();
    // Only a change of the number alone is held back; one that changes what the popup shows is shown at once.
    const bool numberOnly = isShown() && !m_progress->isHidden() && m_spinner->isHidden() && !m_okIn;
    const qint64 intervalMs = qint64(std::ceil(g_progressInterval * 1000));
    const qint64 sinceShown = m_numsShownAt.isValid() ? m_numsShownAt.elapsed() : intervalMs;
    if (numberOnly && sinceShown < intervalMs) {
        m_heldNums = value;
        if (!m_numsTimer) {
            m_numsTimer = new QTimer(this);
            m_numsTimer->setSingleShot(true);
            m_numsTimer->setTimerType(Qt::PreciseTimer);
            connect(m_numsTimer, &QTimer::timeout, this, &ServicePopup::showHeldNums);
        }
        if (!m_numsTimer->isActive())
            m_numsTimer->start(int(intervalMs - sinceShown));
        return;
    }
    applyNums(value);
}

void ServicePopup::showHeldNums()
{
    if (m_heldNums.isNull())
        return;
    const QString value = m_heldNums;
    applyNums(value);
}

void ServicePopup::dropHeldNums()
{
    m_heldNums = QString();
    if (m_numsTimer)
        m_numsTimer->stop();
}

void ServicePopup::applyNums(const QString &value)
{
    dropHeldNums();
    m_numsShownAt.start();
    m_progress->setText(value);
    Tween::stopFade(m_progress);
    Kit::setAlpha(m_progress, 1.0);
    m_progress->show();
    // At once, no fade.
    Tween::stopFade(m_spinner);
    m_spinner->hide();
    takeOkButtonOut();
    relayout();
    showIfHidden();
}

void ServicePopup::showSubline(const QString &value)
{
    ensureInitialized();
    m_subline->setText(value);
    m_subline->show();
    Tween::fade(m_subline, 1.0, g_fadeDuration);
    relayout();
    showIfHidden();
}

void ServicePopup::fadeOutBusyParts()
{
    for (QWidget *part : {static_cast<QWidget *>(m_progress), static_cast<QWidget *>(m_spinner)}) {
        if (part->isHidden()) {
            Tween::stopFade(part);
            continue;
        }
        QPointer<QWidget> guard = part;
        Tween::fade(part, 0.0, g_fadeDuration, [this, guard]() {
            if (!guard)
                return;
            guard->hide();
            relayout();
        });
    }
}

void ServicePopup::showError(const QString &headline, const QString &error, bool autoHide,
                             double autoHideTime)
{
    ensureInitialized();
    dropHeldNums();
    m_headline->setText(headline);
    m_subline->setText(error);
    Tween::stopFade(m_subline);
    Kit::setAlpha(m_subline, 0.0);
    m_subline->show();
    Tween::fade(m_subline, 1.0, g_fadeDuration);
    if (!m_okIn)
        putOkButtonIn();
    fadeOutBusyParts();
    relayout();
    showIfHidden();
    if (autoHide)
        remove(autoHideTime);
}

void ServicePopup::showMsgConfirm(const QString &headline, const QString &msg, bool autoHide,
                                  double autoHideTime, std::function<void()> callback)
{
    // A given callback replaces the stored one; without one the stored one stays.
    if (callback)
        m_callback = std::move(callback);
    showError(headline, msg, autoHide, autoHideTime);
}

void ServicePopup::pressOk()
{
    QPointer<ServicePopup> self = this;
    std::function<void()> callback = std::move(m_callback);
    m_callback = {};
    if (callback)
        callback();
    if (self)
        self->remove();
}

void ServicePopup::remove(double delay, bool dispose)
{
    if (delay > 0) {
        // Not withdrawn by later calls: the popup leaves when the delay ends, whatever came in between.
        Tween::delayedCall(this, delay, [this]() { takeOff(false); });
        return;
    }
    takeOff(dispose);
}

void ServicePopup::takeOff(bool dispose)
{
    // A progress text held back must not bring a popup that has left back onto the layer.
    dropHeldNums();
    if (!isShown())
        return;
    PopUpManager::removePopUp(this, dispose);
    emit removed();
}

bool ServicePopup::isShown() const
{
    return PopUpManager::isPopUp(this);
}

QString ServicePopup::headline() const
{
    return m_headline ? m_headline->text() : QString();
}

QString ServicePopup::subline() const
{
    return m_subline ? m_subline->text() : QString();
}

QString ServicePopup::progressText() const
{
    return m_progress ? m_progress->text() : QString();
}

bool ServicePopup::hasOkButton() const
{
    return m_okIn;
}

bool ServicePopup::isSpinnerVisible() const
{
    // Before the first showing the spinner stands in the popup as built.
    return m_spinner ? !m_spinner->isHidden() : true;
}

bool ServicePopup::isProgressVisible() const
{
    return m_progress && !m_progress->isHidden();
}

bool ServicePopup::isSublineVisible() const
{
    return m_subline && !m_subline->isHidden();
}
