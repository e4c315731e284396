/*
 * Stacks a cover picture, a fully transparent button over the whole screen and a faint exit
 * button, and turns taps into a new lead or an exit prompt. initialize() creates the children and
 * then calls draw(), which runs again on each resize. A tap creates the lead through
 * StorageController before the editor is shown, and removes its own connection first.
 */
#include "screens/HomeCustomer.h"

#include "Model.h"
#include "components/popups/ExitCustomerModePopup.h"
#include "controller/StorageController.h"
#include "kit/AssetStore.h"
#include "kit/Button.h"
#include "kit/ImageLoader.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "kit/TextureAtlas.h"

#include <QResizeEvent>

namespace {
double scale()
{
    // A SCALE of zero or less counts as 1, so the exit button keeps its 64-unit size instead of
    // vanishing.
    const double s = Model::getInstance().SCALE;
    return s > 0 ? s : 1.0;
}
} // namespace

HomeCustomer::HomeCustomer(QWidget *parent) : Screen(parent) {}

HomeCustomer::~HomeCustomer() = default;

void HomeCustomer::setScreenProperties(const QVariantMap &properties)
{
    // A missing key or a value of another type yields a default-constructed XmlElement, so users
    // of data() must allow for an empty one.
    m_data = properties.value(QStringLiteral("data")).value<XmlElement>();
}

void HomeCustomer::initialize()
{
    const Model &m = Model::getInstance();
    const double s = scale();
    setAccessibleName(QStringLiteral("customer home"));

    // Looked up at every build: a cover that arrives with a content update shows the next time.
    m_cover = new ImageLoader(this);
    m_cover->setScaleMode(Image::ScaleMode::Cover);
    m_cover->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_cover->setMaintainAspectRatio(false);
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without an asset store, or without this picture in it, the cover gets no source and both
    // buttons still work.
    if (m.assets) {
        const Texture cover = m.assets->getTexture(QStringLiteral("customer_cover"));
        if (!cover.isNull())
            m_cover->setSource(cover);
    }

    // Invisible but still tappable.
    m_tapArea = new Button(QString(), this);
    m_tapArea->setAccessibleName(m.text(QStringLiteral("newLead")));
    Kit::setAlpha(m_tapArea, 0);
    m_tapListener = connect(m_tapArea, &Button::triggered, this, &HomeCustomer::newButtonHandler);

    m_exit = new Button(QString(), this);
    m_exit->setStyleName(QStringLiteral("button-special"));
    m_exit->setAccessibleName(QStringLiteral("Exit customer mode"));
    m_exit->setIconPosition(Button::IconPosition::Top);
    if (m.atlas) {
        const Skin icon = Skin::image(m.atlas->getTexture(QStringLiteral("icon_prefs_64")), 0x000000u);
        m_exit->setDefaultIcon(icon);
    }
    m_exit->setIconSize(QSizeF(64 * s, 64 * s));
    m_exit->setMinWidth(64 * s);
    Kit::setAlpha(m_exit, 0.1);
    connect(m_exit, &Button::triggered, this, &HomeCustomer::exitButtonHandler);
    // Stacking from below: cover, tap area, exit button.
    m_tapArea->raise();
    m_exit->raise();
    draw();
}

void HomeCustomer::newButtonHandler()
{
    Model &m = Model::getInstance();
    // Checked before the disconnect, so the tap area still responds after the message and a later
    // tap can create a lead.
    if (m.disasterStruck) {
        StorageController::getInstance().showDisasterPopup();
        return;
    }
    // One lead per screen: further taps before the screen is left create nothing.
    disconnect(m_tapListener);
    StorageController::getInstance().createNewLead();
    if (ScreenNavigator *nav = screenNavigator() ? screenNavigator() : m.nav.data())
        nav->show(QStringLiteral("editor"));
}

void HomeCustomer::exitButtonHandler()
{
    auto *popup = new ExitCustomerModePopup();
    // Captures nothing, so the callback does not depend on this screen still existing when the
    // popup calls it.
    popup->screenRefresh = [] { Model::getInstance().requestScreenRefresh(); };
    PopUpManager::addPopUp(popup, true, true);
}

void HomeCustomer::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    draw();
}

void HomeCustomer::draw()
{
    // A resize can arrive before initialize() has created the children.
    if (!m_cover)
        return;
    m_cover->setGeometry(rect());
    m_tapArea->setGeometry(rect());
    const double s = scale();
    // The size hint counts only where it exceeds 64 scaled units: at scale 1.5 the minimum is 96
    // by 96, so a hint of 80 by 120 gives 96 by 120.
    const QSize exit = m_exit->sizeHint().expandedTo(QSize(int(64 * s), int(64 * s)));
    m_exit->setGeometry(0, int(Model::getInstance().STATUSBAR_PADDING), exit.width(), exit.height());
}
