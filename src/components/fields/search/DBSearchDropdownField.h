#pragma once

#include "components/fields/search/DBSearchField.h"
#include "events/DatabaseSearchFieldEvent.h"

#include <QList>

class PickerListSearch;

// A dropdown criterion fed from its lookup table in the local database. Its first row is the please-choose
// row (empty lid); the chosen row's lid is the criterion's value and its index the `lastValue`. A dropdown
// whose element names a `child_table` reports every change, so the screen can reload its dependants.
class DBSearchDropdownField : public DBSearchField
{
    Q_OBJECT
public:
    explicit DBSearchDropdownField(const XmlElement &data, QWidget *parent = nullptr);
    ~DBSearchDropdownField() override;

    // Asks for the rows that belong to the parent row `parentSearchValue` ("" for all rows).
    void update(const QString &parentSearchValue, int pass = 0) override;

    PickerListSearch *picker() const { return m_picker; }
    QVariantList rows() const;
    int selectedIndex() const;
    void setSelectedIndex(int index);
    QString lookupTable() const { return Xml::childText(data.node(), "lang_lookup_table"); }
    QString childTable() const { return Xml::childText(data.node(), "child_table"); }

protected:
    void initialize() override;
    QWidget *control() const override;

private:
    void searchFieldResult(const DatabaseSearchFieldEvent &event);
    void selectionChanged(int pass);

    PickerListSearch *m_picker = nullptr;
    bool m_changeHandling = false;
    bool m_quiet = false;
    // The cascade pass of every request still to be answered, oldest first (answers come in request order).
    QList<int> m_pendingPasses;
    int m_answerPass = 0;
};
