/*
 * Offers a button that opens one search screen shared by these fields, showing the definition of
 * the field that was tapped. The two factories are kept for the whole process and must be set
 * before the first tap. On that tap the screen is registered with this field's data. Later taps,
 * from this or another such field, only swap the data and show it again.
 */
#include "components/fields/editor/DBSearchButtonField.h"

#include "Model.h"
#include "Theme.h"
#include "kit/Button.h"
#include "kit/TextureAtlas.h"
#include "utils/Logger.h"

namespace {

ScreenNavigator::Factory &tabletFactory()
{
    // A function-local static is constructed on first call, so setScreenFactories() can run at any
    // point of start-up.
    static ScreenNavigator::Factory f;
    return f;
}

ScreenNavigator::Factory &phoneFactory()
{
    static ScreenNavigator::Factory f;
    return f;
}

} // namespace

void DBSearchButtonField::setScreenFactories(ScreenNavigator::Factory tablet, ScreenNavigator::Factory phone)
{
    tabletFactory() = std::move(tablet);
    phoneFactory() = std::move(phone);
}

bool DBSearchButtonField::isActive() const
{
    const pugi::xml_node db = data.node().child("db");
    return model->dbReady && db && db.first_child();
}

void DBSearchButtonField::initialize()
{
    FormField::initialize();
    const QString text = model->text(QStringLiteral("search"));
    btn = new Button(text, this);
    btn->setStyleName(Theme::BUTTON_FIELD);
    if (model->atlas) {
        btn->setIcon(model->atlas->getTexture(QStringLiteral("icon_search_64")),
                     model->theme ? model->theme->COLOR_BUTTON_FIELD_TEXT : 0x034266);
        btn->setIconSize(QSizeF(48 * model->SCALE, 48 * model->SCALE));
    }
    btn->setAccessibleName(caption().isEmpty() ? text : caption() + QStringLiteral(": ") + text);
    const bool active = isActive();
    btn->setEnabled(active);
    if (!active)
        Kit::setAlpha(btn, 0.5);
    // The enabled state is set once, at build time, so the tap asks isActive() again.
    connect(btn, &Button::triggered, this, [this] {
        if (isActive())
            openSearch();
    });
}

void DBSearchButtonField::openSearch()
{
    ScreenNavigator *nav = model->nav;
    if (!nav)
        return;
    const QVariantMap properties{{QStringLiteral("data"), QVariant::fromValue(data)}};
    if (nav->has(SCREEN_ID)) {
        nav->setProperties(SCREEN_ID, properties);
    } else {
        // The factory is chosen only at registration. An unset one logs and leaves without showing
        // anything.
        const ScreenNavigator::Factory &factory = model->isPhone ? phoneFactory() : tabletFactory();
        if (!factory) {
            Logger::getInstance().log(QStringLiteral("DBSearchButtonField: no search screen installed"));
            return;
        }
        nav->addScreen(SCREEN_ID, factory, properties);
    }
    nav->show(SCREEN_ID);
}

int DBSearchButtonField::contentHeight(int) const
{
    return btn ? btn->sizeHint().height() : 0;
}

void DBSearchButtonField::layoutContent(const QRect &area)
{
    if (btn)
        btn->setGeometry(area.x(), area.y(), area.width(), btn->sizeHint().height());
}
