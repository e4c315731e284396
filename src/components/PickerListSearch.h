#pragma once

#include "components/PickerListTitle.h"

class HeaderSearchField;
class LayoutGroup;
class VariantListCollection;

// A picker with a search band above its list: from the second typed character the list shows only the items
// whose label contains the typed text (ignoring case), in the order of `data`. The picker's selection always
// refers to `data`; a choice made in a filtered list maps to the last item of `data` with the chosen label
// when a drawer or panel closes.
class PickerListSearch : public PickerListTitle
{
    Q_OBJECT
public:
    explicit PickerListSearch(QWidget *parent = nullptr);
    QString styleLookupKey() const override { return QStringLiteral("PickerListSearch"); }

    QVariantList data() const;
    // Replaces the items (an equal list does nothing); the picker then shows them.
    void setData(const QVariantList &items);
    // Read once, when the pop-up content is built: set it before the picker is first shown.
    bool showSearch = true;

    // The pop-up content and the list inside it (built on the first draw).
    LayoutGroup *list = nullptr;
    List *subList = nullptr;
    HeaderSearchField *searchField() const { return m_search; }
    bool isFiltered() const { return m_filtered; }

protected:
    QWidget *createPopUpContent() override;
    void itemTriggered(int index) override;
    void listSelectionChanged() override;
    void popUpClosed() override;

private:
    void filter();
    bool persistentManager();
    void showAll();

    VariantListCollection *m_all = nullptr;
    VariantListCollection *m_shown = nullptr;
    HeaderSearchField *m_search = nullptr;
    bool m_filtered = false;
    bool m_ignoreSelection = false;
};
