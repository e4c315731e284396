/*
 * Turns one result row into a scrolling column of labelled values below a header with back and
 * apply. The navigator's properties bring in the field data and the row, and initialize reads both
 * once, so they must be set before it runs. Back returns to the list screen, while apply passes
 * the same two values on to DBSearchBase. The header and the scroll area are placed by hand, at
 * the end of initialize and on each resize.
 */
#include "screens/dbsearch/DBSearchPhoneDetail.h"

#include "Model.h"
#include "Theme.h"
#include "components/FieldLabel.h"
#include "controller/DBSearchLogic.h"
#include "kit/Button.h"
#include "kit/Header.h"
#include "kit/LayoutGroup.h"
#include "kit/ScrollContainer.h"
#include "kit/VerticalLayout.h"
#include "screens/dbsearch/DBSearchBase.h"
#include "screens/dbsearch/DBSearchPhone.h"

DBSearchPhoneDetail::DBSearchPhoneDetail(QWidget *parent) : Screen(parent) {}

DBSearchPhoneDetail::~DBSearchPhoneDetail() = default;

void DBSearchPhoneDetail::setScreenProperties(const QVariantMap &properties)
{
    data = properties.value(QStringLiteral("data")).value<XmlElement>();
    // Without an "item" property this stays an invalid QVariant.
    item = properties.value(QStringLiteral("item"));
}

void DBSearchPhoneDetail::initialize()
{
    Screen::initialize();
    const Model &m = Model::getInstance();
    const QString heading = m.text(QStringLiteral("dbSearchResults"));
    setAccessibleName(heading);
    m_header = new Header(this);
    m_header->setTitle(heading);
    m_header->setAccessibleName(heading);
    m_back = DBSearchBase::headerButton(QStringLiteral("back"), Theme::BUTTON_HEADER_BACK,
                                        "icon_arrow_left_64", false, false, this);
    m_apply = DBSearchBase::headerButton(QStringLiteral("apply"), Theme::BUTTON_HEADER, "icon_arrow_right_64",
                                         true, false, this);
    m_header->setLeftItems({m_back});
    m_header->setRightItems({m_apply});
    // The navigator is looked up at the press, not at build time; showBack does nothing if there
    // is none.
    connect(m_back, &Button::triggered, this,
            [this] { DBSearchPhone::showBack(screenNavigator(), DBSearchPhone::LIST); });
    connect(m_apply, &Button::triggered, this, &DBSearchPhoneDetail::apply);

    m_scroll = new ScrollContainer(this);
    m_scroll->setPadding(m.GRID_UNIT);
    m_values = new LayoutGroup(m_scroll);
    auto *layout = new VerticalLayout(m_values);
    layout->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
    layout->setGap(32 * m.SCALE);
    m_scroll->setContent(m_values);
    // One label per distinct column, filled once for this row.
    for (pugi::xml_node column : data.node().child("db").child("view").child("detail").children("column")) {
        // The column key doubles as the label's object name, which is how a repeated column is
        // found. With columns A, B, A the third pass finds the first label and writes the same
        // value again, so two labels result and the heading of the first A stays.
        const QString col = Xml::childText(column, "col");
        FieldLabel *label = nullptr;
        for (FieldLabel *l : std::as_const(m_labels)) {
            if (l->objectName() == col)
                label = l;
        }
        if (!label) {
            label = new FieldLabel(Theme::FIELD_LABEL_VALUE_SMALL, m_values);
            label->setObjectName(col);
            label->setFieldName(Xml::nameText(column, m.lang).toUpper());
            label->setAccessibleName(Xml::nameText(column, m.lang));
            label->ensureInitialized();
            // A fresh label already holds "", so an empty first value would not show as empty.
            label->setFieldValue(QString());
            layout->addWidget(label);
            m_labels.append(label);
        }
        // A column the row has no value for still gets its label, set to a null string.
        const std::optional<QString> value = DBSearchLogic::rowValue(item, col);
        label->setFieldValue(value ? *value : QString());
    }
    layoutScreen();
}

void DBSearchPhoneDetail::apply()
{
    DBSearchBase::applyRow(data, item);
}

void DBSearchPhoneDetail::layoutScreen()
{
    // A resize can come before initialize has built the children.
    if (!m_header)
        return;
    const int headerH = m_header->sizeHint().height();
    m_header->setGeometry(0, 0, width(), headerH);
    // With a height of 800 and a header of 90 the scroll area starts at 90 and is 710 high; a
    // screen lower than its header gives 0, not a negative height.
    m_scroll->setGeometry(0, headerH, width(), qMax(0, height() - headerH));
}

void DBSearchPhoneDetail::resizeEvent(QResizeEvent *e)
{
    Screen::resizeEvent(e);
    layoutScreen();
}
