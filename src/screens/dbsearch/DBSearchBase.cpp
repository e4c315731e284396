/*
 * Turns a search definition held as XML into input fields, runs the search and applies a chosen
 * row to the current lead. buildCriteria() makes the fields and links dropdowns to those that
 * depend on them. startSearch() gathers the fields' values and passes the criteria to
 * DatabaseController, whose answers arrive through databaseEvent() or remoteEvent() while the
 * screen is listening and end in showOutcome(). setScreenProperties() has to supply the data
 * before the fields are built from it.
 */
#include "screens/dbsearch/DBSearchBase.h"

#include "Model.h"
#include "Theme.h"
#include "components/fields/editor/FocusController.h"
#include "components/fields/search/DBSearchDropdownField.h"
#include "components/fields/search/DBSearchTextInputField.h"
#include "components/renderer/DBSearchRenderer.h"
#include "components/renderer/DBSearchRenderer4Col.h"
#include "controller/DatabaseController.h"
#include "kit/Button.h"
#include "kit/KitLayout.h"
#include "kit/Label.h"
#include "kit/List.h"
#include "kit/ScreenNavigator.h"
#include "kit/TextureAtlas.h"
#include "utils/Logger.h"

#include <cmath>

DBSearchBase::DBSearchBase(QWidget *parent) : Screen(parent) {}

// The focus controller is a member and would be destroyed before the base class deletes the child
// widgets, so the fields are deleted by hand. Qt takes a deleted child off its parent, so none is
// deleted twice.
DBSearchBase::~DBSearchBase()
{
    stopListening();
    // The inputs go before the focus chain that points at them.
    for (DBSearchField *f : std::as_const(searchFields))
        delete f;
    searchFields.clear();
}

// Without a "data" entry this stores a default-constructed element.
void DBSearchBase::setScreenProperties(const QVariantMap &properties)
{
    data = properties.value(QStringLiteral("data")).value<XmlElement>();
}

void DBSearchBase::dispose()
{
    stopListening();
}

QString DBSearchBase::title(const XmlElement &data)
{
    return Xml::nameText(data.node(), Model::getInstance().lang);
}

// The text stays the accessible name even for an icon-only button, whose visible label is empty.
// Without an atlas there is no icon; without a theme the icon gets a fixed colour.
Button *DBSearchBase::headerButton(const QString &labelKey, const QString &style, const char *icon,
                                   bool iconRight, bool iconOnly, QWidget *parent)
{
    const Model &m = Model::getInstance();
    const QString text = m.text(labelKey);
    auto *b = new Button(iconOnly ? QString() : text, parent);
    b->setStyleName(style);
    if (m.atlas)
        b->setIcon(m.atlas->getTexture(QLatin1String(icon)), m.theme ? m.theme->COLOR_HEADER_TEXT : 0x034266);
    b->setIconSize(QSizeF(m.ICON_SIZE_HEADER, m.ICON_SIZE_HEADER));
    if (iconRight)
        b->setIconPosition(Button::IconPosition::Right);
    b->setAccessibleName(text);
    return b;
}

void DBSearchBase::setUpResultList(List *list, pugi::xml_node db)
{
    const Model &m = Model::getInstance();
    list->setStyleName(Theme::LIST_LEADS);
    // Columns of all lists in the view are gathered in document order, so two lists of two columns
    // count as four and select the four-cell row.
    QList<pugi::xml_node> columns;
    for (pugi::xml_node view : db.child("view").children("list")) {
        for (pugi::xml_node column : view.children("column"))
            columns.append(column);
    }
    const qreal space = 32 * m.SCALE;
    if (columns.size() == 4) {
        list->setItemRendererFactory([] { return new DBSearchRenderer4Col(); });
        list->setItemRendererStyleName(Theme::RENDERER_SEARCH_4);
    } else {
        // Any other count keeps three cells over the first three columns.
        list->setItemRendererFactory([] { return new DBSearchRenderer(); });
        list->setItemRendererStyleName(Theme::RENDERER_SEARCH_3);
    }
    // The lambda copies the node handles, but pugixml nodes do not own their document, which
    // therefore has to outlive the list's use of this initializer.
    list->setItemRendererInitializer([columns, space](ListItemRenderer *row) {
        auto *r = qobject_cast<DBSearchRenderer *>(row);
        if (!r)
            return;
        for (int i = 0; i < r->cellCount(); ++i) {
            // value() gives a null node past the end, for example for the third cell when two
            // columns are defined.
            const pugi::xml_node column = columns.value(i);
            bool ok = false;
            const double share = Xml::childText(column, "col_width").trimmed().toDouble(&ok);
            r->setLabelField(i, Xml::childText(column, "col"));
            r->setLabelWidth(i, ok && std::isfinite(share) ? share : 0.0);
        }
        r->setPadding(space);
        r->setGap(space);
    });
    list->setAccessibleName(m.text(QStringLiteral("dbSearchResults")));
}

// An invalid row returns false and leaves the lead and the screen as they are. Otherwise the row
// is applied first and the editor shown after it, so the editor opens on the changed lead.
bool DBSearchBase::applyRow(const XmlElement &data, const QVariant &row)
{
    if (!row.isValid())
        return false;
    const Model &m = Model::getInstance();
    DBSearchLogic::apply(data.node().child("db"), row, m.currentLead.node(), m.lang);
    showEditor();
    return true;
}

void DBSearchBase::showEditor()
{
    if (ScreenNavigator *nav = Model::getInstance().nav)
        nav->show(QStringLiteral("editor"));
}

// Call it once per screen: a second call would append to searchFields but start the cascade's
// inputs afresh, and their indexes would no longer match.
void DBSearchBase::buildCriteria(QWidget *group, KitLayout *layout, QWidget *buttonParent,
                                 KitLayout *buttonLayout)
{
    const Model &m = Model::getInstance();
    if (m.debug)
        m_stopWatch = std::make_unique<StopWatch>();
    // Made before the fields, because the text inputs receive its pointer.
    m_fc = std::make_unique<FocusController>();
    QList<DBSearchLogic::Cascade::Input> inputs;
    for (pugi::xml_node element : db().child("search").children("searchfield")) {
        const XmlElement e = data.sub(element);
        const QString type = Xml::childText(element, "type");
        DBSearchField *field = nullptr;
        DBSearchLogic::Cascade::Input input;
        if (type == QLatin1String("TextInput")) {
            field = new DBSearchTextInputField(e, m_fc.get(), group);
        } else if (type == QLatin1String("Dropdown")) {
            auto *dropdown = new DBSearchDropdownField(e, group);
            input.isDropdown = true;
            input.lookupTable = dropdown->lookupTable();
            input.childTable = dropdown->childTable();
            field = dropdown;
        } else {
            // No input kind for it: the other criteria still work.
            Logger::getInstance().log(QStringLiteral("DBSearch: search field of unknown type skipped: ") +
                                      type);
            continue;
        }
        // Counts the fields created, not the XML elements: with a text input, an unknown type and
        // a dropdown, the dropdown has index 1 in both lists.
        const int index = int(searchFields.size());
        // Text inputs leave childTable empty, so only dropdowns that name a child table report
        // their changes.
        if (!input.childTable.isEmpty())
            connect(field, &DBSearchField::change, this,
                    [this, index](int pass) { dropdownChanged(index, pass); });
        searchFields.append(field);
        inputs.append(input);
        layout->addWidget(field);
        // Built now, so a restored value is a criterion at once, also on a screen already shown.
        field->ensureInitialized();
    }
    m_cascade = DBSearchLogic::Cascade(inputs);

    m_searchButton = new Button(m.text(QStringLiteral("search")), buttonParent);
    if (m.atlas)
        m_searchButton->setIcon(m.atlas->getTexture(QStringLiteral("icon_search_64")),
                                m.theme ? m.theme->COLOR_BUTTON_CONTENT_TEXT : 0xFFFFFF);
    m_searchButton->setIconSize(QSizeF(m.ICON_SIZE_HEADER, m.ICON_SIZE_HEADER));
    m_searchButton->setAccessibleName(m.text(QStringLiteral("search")));
    connect(m_searchButton, &Button::triggered, this, &DBSearchBase::startSearch);
    buttonLayout->addWidget(m_searchButton);
    if (m.debug) {
        m_debugLine = new Label(buttonParent);
        m_debugLine->setAccessibleName(QStringLiteral("last search"));
        buttonLayout->addWidget(m_debugLine);
    }
}

void DBSearchBase::dropdownChanged(int index, int pass)
{
    // The value is read once, so all dependent fields reload for the same parent value. An index
    // out of range gives an empty string.
    const QString parentValue = searchFields.value(index) ? searchFields.at(index)->searchString : QString();
    for (const DBSearchLogic::Cascade::Reload &reload : m_cascade.changed(index, pass))
        searchFields.at(reload.index)->update(parentValue, reload.pass);
}

// The flag keeps repeated calls from connecting twice, which would handle each answer twice.
void DBSearchBase::listenToDatabase()
{
    if (m_listening)
        return;
    m_listening = true;
    DatabaseController &dc = DatabaseController::getInstance();
    connect(&dc, &DatabaseController::databaseEvent, this, &DBSearchBase::databaseEvent);
    connect(&dc, &DatabaseController::databaseRemoteEvent, this, &DBSearchBase::remoteEvent);
}

void DBSearchBase::stopListening()
{
    if (!m_listening)
        return;
    m_listening = false;
    DatabaseController &dc = DatabaseController::getInstance();
    disconnect(&dc, &DatabaseController::databaseEvent, this, &DBSearchBase::databaseEvent);
    disconnect(&dc, &DatabaseController::databaseRemoteEvent, this, &DBSearchBase::remoteEvent);
}

void DBSearchBase::startSearch()
{
    QList<DBSearchObject> inputs;
    for (const DBSearchField *f : std::as_const(searchFields))
        inputs.append(f->searchObject());
    const QList<DBSearchObject> criteria = DBSearchLogic::criteria(inputs);
    // Without usable criteria the database is not asked and the outcome is shown at once.
    if (criteria.isEmpty()) {
        showOutcome(DBSearchLogic::noCriteria());
        return;
    }
    // Shown before the search starts, so an answer delivered during the call to search() is not
    // covered by the loading state.
    showLoading();
    if (m_stopWatch)
        m_stopWatch->start();
    DatabaseController::getInstance().search(criteria, data);
}

void DBSearchBase::answered()
{
    // Both exist in debug mode only, so otherwise this does nothing.
    if (m_stopWatch && m_debugLine)
        m_debugLine->setText(QStringLiteral("last search: ") + QString::number(m_stopWatch->elapsed()) +
                             QStringLiteral("ms"));
}

void DBSearchBase::databaseEvent(const DatabaseEvent &event)
{
    // Other database events share this signal and must not end the loading state.
    if (event.type != DatabaseEvent::SEARCH_RESULT)
        return;
    answered();
    showOutcome(DBSearchLogic::localAnswer(event.result, SearchQueryBuilder::maxResults(db())));
}

// Any type but the error counts as an answer. The error path skips answered(), so the debug line
// keeps its previous time.
void DBSearchBase::remoteEvent(const DatabaseRemoteEvent &event)
{
    if (event.type == DatabaseRemoteEvent::REMOTE_SEARCH_ERROR) {
        showOutcome(DBSearchLogic::remoteFailure());
        return;
    }
    answered();
    showOutcome(DBSearchLogic::remoteAnswer(event.result));
}
