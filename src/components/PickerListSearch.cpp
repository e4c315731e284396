/*
 * Adds a search field to a picker by switching the pop-up's list between two collections: all
 * items, and the hits for the typed text. The picker's selected index always refers to the full
 * collection, so a choice made among hits is mapped back through its label. In a bottom drawer the
 * choice is taken over only once the pop-up has closed; otherwise it is taken over at once. While
 * the code itself changes the list, m_ignoreSelection keeps those changes from counting as a
 * user's choice.
 */
#include "components/PickerListSearch.h"

#include "components/HeaderSearchField.h"
#include "kit/CenteredPanelPopUpContentManager.h"
#include "kit/LayoutGroup.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/TextInput.h"
#include "kit/VerticalLayout.h"

#include <QScopedValueRollback>

PickerListSearch::PickerListSearch(QWidget *parent) : PickerListTitle(parent)
{
    m_all = new VariantListCollection(this);
    m_shown = new VariantListCollection(this);
    setDataProvider(m_all);
}

QVariantList PickerListSearch::data() const
{
    return m_all->items();
}

void PickerListSearch::setData(const QVariantList &items)
{
    if (items == m_all->items())
        return;
    m_all->setItems(items);
    // The hits are a separate copy, so they must be gathered again from the new items.
    if (m_filtered)
        filter();
}

bool PickerListSearch::persistentManager()
{
    return qobject_cast<BottomDrawerPopUpContentManager *>(popUpContentManager()) != nullptr;
}

QWidget *PickerListSearch::createPopUpContent()
{
    // Deleting the old group also deletes the search field and list inside it; both pointers are
    // set anew below.
    delete list;
    list = new LayoutGroup(this);
    auto *layout = new VerticalLayout(list);
    layout->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
    layout->setGap(0);

    // Created even when search is off, because filter() and popUpClosed() use the field either
    // way.
    m_search = new HeaderSearchField(list);
    if (showSearch) {
        connect(m_search, &HeaderSearchField::changed, this, &PickerListSearch::filter);
        // Only the centred panel moves for the soft keyboard.
        connect(m_search, &HeaderSearchField::softKeyboardActivate, this, [this] {
            if (auto *panel = qobject_cast<CenteredPanelPopUpContentManager *>(popUpContentManager()))
                panel->setKeyboardVisible(true);
        });
        connect(m_search, &HeaderSearchField::softKeyboardDeactivate, this, [this] {
            if (auto *panel = qobject_cast<CenteredPanelPopUpContentManager *>(popUpContentManager()))
                panel->setKeyboardVisible(false);
        });
        layout->addWidget(m_search);
    } else {
        m_search->hide();
    }
    subList = createList();
    subList->setParent(list);
    sizeByItemCount(subList, true);
    layout->addWidget(subList);
    return list;
}

void PickerListSearch::filter()
{
    if (!subList || !m_search)
        return;
    QScopedValueRollback guard(m_ignoreSelection, true);
    const QString typed = m_search->input->text();
    // Below two characters the full list is shown, so "b" filters nothing while "be" finds both
    // "Berlin" and "Abend".
    if (typed.size() >= 2) {
        const QString needle = typed.toLower();
        QVariantList hits;
        for (const QVariant &item : m_all->items()) {
            if (itemToLabel(item).toLower().contains(needle))
                hits.append(item);
        }
        m_shown->setItems(hits);
        subList->setDataProvider(m_shown);
        m_filtered = true;
    } else {
        showAll();
    }
}

void PickerListSearch::showAll()
{
    if (subList && subList->dataProvider() != m_all) {
        // The shown index was a position among the hits, so the selection is set again from the
        // picker's own index once the full list is back.
        subList->setDataProvider(m_all);
        subList->setSelectedIndex(selectedIndex());
    }
    m_filtered = false;
}

void PickerListSearch::itemTriggered(int index)
{
    if (!isEnabled())
        return;
    if (!m_filtered) {
        PickerListTitle::itemTriggered(index);
        return;
    }
    {
        // The index is a position among the hits. Without the guard listSelectionChanged() could
        // react to this selection before it is mapped.
        QScopedValueRollback guard(m_ignoreSelection, true);
        subList->setSelectedIndex(index);
    }
    if (persistentManager()) {
        closeList(); // the choice is mapped when the pop-up has closed
        return;
    }
    const QString label = itemToLabel(m_shown->variantAt(index));
    // Hit positions differ from full positions, so the label is the key: the second hit may be
    // item 7 of the full list. The loop does not stop at a match, so of several equal labels the
    // last index counts; without a match it stays -1.
    int chosen = -1;
    for (int i = 0; i < m_all->size(); ++i)
        if (itemToLabel(m_all->at(i)) == label)
            chosen = i;
    setSelectedIndex(chosen);
    closeList();
}

void PickerListSearch::listSelectionChanged()
{
    // A drawer reports in popUpClosed() and a filtered list in itemTriggered(), so only a plain
    // choice from the full list is taken over here.
    if (m_ignoreSelection || persistentManager() || m_filtered || !subList)
        return;
    setSelectedIndex(subList->selectedIndex());
}

void PickerListSearch::popUpClosed()
{
    if (!subList || !persistentManager())
        return;
    // Without a filter the list shows the full collection, so its index needs no mapping.
    if (!m_filtered) {
        setSelectedIndex(subList->selectedIndex());
        return;
    }
    int chosen = -1;
    {
        QScopedValueRollback guard(m_ignoreSelection, true);
        // Has to be read before showAll() swaps the collection and resets the list's selection.
        const int shownIndex = subList->selectedIndex();
        if (shownIndex >= 0) {
            const QString label = itemToLabel(m_shown->variantAt(shownIndex));
            for (int i = 0; i < m_all->size(); ++i)
                if (itemToLabel(m_all->at(i)) == label)
                    chosen = i;
        }
        // Emptied without filtering again.
        const QSignalBlocker quiet(m_search);
        // With the field's signals blocked, its changed signal does not reach filter(), so the
        // full list is restored directly by the next call.
        m_search->input->setText(QString());
        showAll();
    }
    // Always reported, also when the choice ends as none.
    if (chosen == selectedIndex())
        emit changed();
    else
        setSelectedIndex(chosen);
}
