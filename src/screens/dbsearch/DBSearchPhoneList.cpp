/*
 * Lists the rows handed over by the start screen, under a header bar and a row of column titles.
 * Field data and rows come in as properties and are read once in initialize. Choosing a row stores
 * the properties of the detail screen, and those of this screen for the way back, and then slides
 * forward. No search is started here, so going back to the start screen is the way to new rows.
 */
#include "screens/dbsearch/DBSearchPhoneList.h"

#include "Model.h"
#include "Theme.h"
#include "components/DBSearchHeaderVariable.h"
#include "kit/Button.h"
#include "kit/Header.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/ScreenNavigator.h"
#include "screens/dbsearch/DBSearchBase.h"
#include "screens/dbsearch/DBSearchPhone.h"

DBSearchPhoneList::DBSearchPhoneList(QWidget *parent) : Screen(parent) {}

DBSearchPhoneList::~DBSearchPhoneList() = default;

void DBSearchPhoneList::setScreenProperties(const QVariantMap &properties)
{
    data = properties.value(QStringLiteral("data")).value<XmlElement>();
    // A missing result becomes an empty list, which shows as no rows.
    result = properties.value(QStringLiteral("result")).toList();
}

void DBSearchPhoneList::initialize()
{
    Screen::initialize();
    const Model &m = Model::getInstance();
    const qreal s = m.SCALE;
    const QString heading = m.text(QStringLiteral("dbSearchResults"));
    setAccessibleName(heading);
    m_header = new Header(this);
    m_header->setTitle(heading);
    m_header->setAccessibleName(heading);
    m_back = DBSearchBase::headerButton(QStringLiteral("back"), Theme::BUTTON_HEADER_BACK,
                                        "icon_arrow_left_64", false, false, this);
    m_header->setLeftItems({m_back});
    connect(m_back, &Button::triggered, this,
            [this] { DBSearchPhone::showBack(screenNavigator(), DBSearchPhone::START); });

    // A missing node gives a null handle in pugixml, so the chain of child calls needs no checks
    // in between.
    const pugi::xml_node db = data.node().child("db");
    m_columnHeader = new DBSearchHeaderVariable(data.sub(db.child("view").child("list")), this);
    m_columnHeader->setGap(32 * s);
    m_columnHeader->setPaddingLeft(32 * s);
    m_columnHeader->setPaddingTop(16 * s);
    m_list = new List(this);
    DBSearchBase::setUpResultList(m_list, db);
    m_rows = new VariantListCollection(this);
    m_rows->setItems(result);
    m_list->setDataProvider(m_rows);
    // Connected only after the rows are in, so filling the list cannot open a detail screen.
    connect(m_list, &List::changed, this, &DBSearchPhoneList::rowChosen);
    layoutScreen();
}

void DBSearchPhoneList::rowChosen()
{
    // A negative index means that nothing is selected, so there is no row to show.
    const int index = m_list->selectedIndex();
    ScreenNavigator *nav = screenNavigator();
    if (index < 0 || !nav)
        return;
    // The detail screen reads its properties in initialize, so they have to be stored before
    // showForward.
    nav->setProperties(DBSearchPhone::DETAIL, {{QStringLiteral("data"), QVariant::fromValue(data)},
                                               {QStringLiteral("item"), m_list->selectedItem()}});
    // Back from the details lists the same rows again.
    nav->setProperties(DBSearchPhone::LIST, {{QStringLiteral("data"), QVariant::fromValue(data)},
                                             {QStringLiteral("result"), QVariant(result)}});
    DBSearchPhone::showForward(nav, DBSearchPhone::DETAIL);
}

void DBSearchPhoneList::layoutScreen()
{
    // Nothing to place while a resize comes ahead of initialize.
    if (!m_header)
        return;
    const int headerH = m_header->sizeHint().height();
    m_header->setGeometry(0, 0, width(), headerH);
    // The height of the column titles depends on the width, so it is asked for first and the list
    // takes what is left. With a height of 800, a header of 90 and titles of 60, the list starts
    // at 150 and is 650 high.
    const int colH = m_columnHeader->heightForWidth(width());
    m_columnHeader->setGeometry(0, headerH, width(), colH);
    const int listH = qMax(0, height() - headerH - colH);
    m_list->setGeometry(0, headerH + colH, width(), listH);
    // The list's own height limit has to follow each resize along with its geometry.
    m_list->setMaxHeight(listH);
}

void DBSearchPhoneList::resizeEvent(QResizeEvent *e)
{
    Screen::resizeEvent(e);
    layoutScreen();
}
