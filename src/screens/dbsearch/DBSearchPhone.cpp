/*
 * Runs the phone search as three screens inside a navigator of its own. The properties have to be
 * set before initialize, which reads the field data and hands it to the start screen alone. The
 * list and detail screens get their data from the screen before them, through the navigator's
 * properties. Both move helpers set the slide direction before they show a screen.
 */
#include "screens/dbsearch/DBSearchPhone.h"

#include "Model.h"
#include "kit/ScreenNavigator.h"
#include "screens/dbsearch/DBSearchPhoneDetail.h"
#include "screens/dbsearch/DBSearchPhoneList.h"
#include "screens/dbsearch/DBSearchPhoneStart.h"

DBSearchPhone::DBSearchPhone(QWidget *parent) : Screen(parent) {}

DBSearchPhone::~DBSearchPhone() = default;

void DBSearchPhone::setScreenProperties(const QVariantMap &properties)
{
    // A missing key leaves a default XmlElement here.
    data = properties.value(QStringLiteral("data")).value<XmlElement>();
}

void DBSearchPhone::showForward(ScreenNavigator *nav, const QString &id)
{
    if (!nav)
        return;
    nav->setTransition(ScreenNavigator::Transition::SlideLeft);
    nav->show(id);
}

void DBSearchPhone::showBack(ScreenNavigator *nav, const QString &id)
{
    if (!nav)
        return;
    nav->setTransition(ScreenNavigator::Transition::SlideRight);
    nav->show(id);
}

void DBSearchPhone::initialize()
{
    Screen::initialize();
    setAccessibleName(Xml::nameText(data.node(), Model::getInstance().lang));
    m_nav = new ScreenNavigator(this);
    m_nav->setAccessibleName(QStringLiteral("search navigator"));
    const QVariantMap start{{QStringLiteral("data"), QVariant::fromValue(data)}};
    m_nav->addScreen<DBSearchPhoneStart>(START, start);
    m_nav->addScreen<DBSearchPhoneList>(LIST);
    m_nav->addScreen<DBSearchPhoneDetail>(DETAIL);
    // The first screen appears in place; showForward and showBack set a slide for later moves.
    m_nav->setTransition(ScreenNavigator::Transition::None);
    m_nav->show(START);
}
