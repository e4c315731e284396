/*
 * Fills a picker with rows from the database and reports the chosen row to dependent fields. Each
 * request queues a pass number, and searchFieldResult() takes the oldest one when an answer for
 * this field arrives, so answers must come in the order of the requests. The answer replaces the
 * rows, falls back to the first and then restores the stored index; selectionChanged() turns the
 * choice into searchString and `lastValue`.
 */
#include "components/fields/search/DBSearchDropdownField.h"

#include "Model.h"
#include "Theme.h"
#include "components/PickerListSearch.h"
#include "controller/DBSearchLogic.h"
#include "controller/DatabaseController.h"
#include "kit/Button.h"

#include <QScopedValueRollback>

DBSearchDropdownField::DBSearchDropdownField(const XmlElement &data, QWidget *parent)
    : DBSearchField(data, parent)
{
}

DBSearchDropdownField::~DBSearchDropdownField()
{
    disconnect(&DatabaseController::getInstance(), nullptr, this, nullptr);
}

QWidget *DBSearchDropdownField::control() const
{
    return m_picker;
}

QVariantList DBSearchDropdownField::rows() const
{
    return m_picker ? m_picker->data() : QVariantList();
}

int DBSearchDropdownField::selectedIndex() const
{
    return m_picker ? m_picker->selectedIndex() : -1;
}

void DBSearchDropdownField::setSelectedIndex(int index)
{
    if (m_picker)
        m_picker->setSelectedIndex(index);
}

void DBSearchDropdownField::initialize()
{
    DBSearchField::initialize();
    const Model &m = Model::getInstance();
    m_picker = new PickerListSearch(this);
    m_picker->showSearch = false;
    m_picker->setButtonStyleName(Theme::BUTTON_PICKER);
    m_picker->setLabelField(QStringLiteral("value"));
    m_picker->setTitle(caption());
    m_picker->setPrompt(m.text(QStringLiteral("pleaseChoose")));
    const QString name = caption().isEmpty() ? col : caption();
    m_picker->setAccessibleName(name);
    if (m_picker->button())
        m_picker->button()->setAccessibleName(name);
    relayout();

    DatabaseController &dc = DatabaseController::getInstance();
    connect(&dc, &DatabaseController::databaseSearchFieldEvent, this,
            &DBSearchDropdownField::searchFieldResult);
    // Queued before the request, as in update(), so that an answer arriving during the call
    // already finds its pass.
    m_pendingPasses.append(0);
    dc.getSearchFieldData(data);
}

void DBSearchDropdownField::update(const QString &parentSearchValue, int pass)
{
    m_pendingPasses.append(pass);
    DatabaseController::getInstance().getSearchFieldData(data, parentSearchValue);
}

void DBSearchDropdownField::searchFieldResult(const DatabaseSearchFieldEvent &event)
{
    // The controller's signal reaches every connected field, so answers to other fields' requests
    // are dropped before they can use up a pass.
    if (!(event.fieldData == data) || !m_picker)
        return;
    // With passes 0 and 2 queued, the first answer runs under 0 and the second under 2. The old
    // value returns on leaving, whichever way the method ends.
    const QScopedValueRollback pass(m_answerPass,
                                    m_pendingPasses.isEmpty() ? 0 : m_pendingPasses.takeFirst());
    QVariantMap pleaseChoose;
    pleaseChoose.insert(QStringLiteral("value"), Model::getInstance().text(QStringLiteral("pleaseChoose")));
    pleaseChoose.insert(QStringLiteral("lid"), QString());
    QVariantList rows{pleaseChoose};
    for (const QVariantMap &row : event.result)
        rows.append(row);
    {
        // Keeps the fill and the reset to row 0 from being handled as choices, which would
        // overwrite `lastValue` before it is read below.
        const QScopedValueRollback quiet(m_quiet, true);
        m_picker->setData(rows);
        m_picker->setSelectedIndex(0);
    }
    if (m_changeHandling) {
        // A reload always falls back to the please-choose row, and that counts as a change.
        selectionChanged(m_answerPass);
    } else {
        m_changeHandling = true;
        connect(m_picker, &PickerList::changed, this, [this] {
            if (!m_quiet)
                selectionChanged(m_answerPass);
        });
    }
    // On the first load `lastValue` still holds the stored index. On a reload selectionChanged()
    // has just written the please-choose row's index, so that is what gets restored.
    const int index = DBSearchLogic::restoreIndex(Xml::childText(data.node(), "lastValue"), int(rows.size()));
    if (index != m_picker->selectedIndex())
        m_picker->setSelectedIndex(index);
}

void DBSearchDropdownField::selectionChanged(int pass)
{
    const int index = m_picker->selectedIndex();
    const QVariantMap row = m_picker->itemAt(index).toMap();
    // Row 0 is the please-choose row and gives an empty search string. What is stored is the row's
    // position, not its `lid`.
    searchString = index > 0 ? row.value(QStringLiteral("lid")).toString() : QString();
    Xml::setChildText(data.node(), "lastValue", QString::number(index));
    if (!childTable().isEmpty())
        emit change(pass);
}
