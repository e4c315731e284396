#include "kit/PickerList.h"

#include "kit/Button.h"
#include "kit/CalloutPopUpContentManager.h"
#include "kit/DefaultListItemRenderer.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/PopUpContentManager.h"

#include <QScopedValueRollback>

PickerList::PickerList(QWidget *parent) : KitBase<QWidget>(parent)
{
    // The button exists from the start so layouts can ask for the picker's size; it is styled only when it
    // is first polished, after the creator gave it its style name.
    m_button = new Button(this);
    connect(m_button, &Button::triggered, this, &PickerList::openList);
}

PickerList::~PickerList()
{
    if (m_data)
        disconnect(m_data, nullptr, this, nullptr);
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    // Content still out on the pop-up layer goes now rather than being handed back: reparenting into a
    // window that is being destroyed breaks Qt's focus chain. Its pop-up must not react to its destruction
    // (that would reparent a half-destroyed widget); the manager then closes the empty pop-up.
    if (m_content && m_content->parentWidget() != this) {
        disconnect(m_content, &QObject::destroyed, nullptr, nullptr);
        delete m_content.data();
    }
    delete m_manager;
    m_manager = nullptr;
}

// ---- data ------------------------------------------------------------------------------------------------

void PickerList::setDataProvider(ListCollectionBase *data)
{
    if (data == m_data)
        return;
    if (m_data)
        disconnect(m_data, nullptr, this, nullptr);
    m_data = data;
    connectData();
    setSelectionInternal(itemCount() > 0 ? 0 : -1, true);
}

// The list is connected to the collection before the picker, so that when the collection changes the list
// has adjusted its own selection by the time the picker hands its selection down.
void PickerList::connectData()
{
    if (m_data)
        disconnect(m_data, nullptr, this, nullptr);
    if (m_list) {
        QScopedValueRollback guard(m_syncingList, true);
        m_list->setDataProvider(m_data);
    }
    if (!m_data)
        return;
    connect(m_data, &ListCollectionBase::itemAdded, this, &PickerList::onItemAdded);
    connect(m_data, &ListCollectionBase::itemRemoved, this, &PickerList::onItemRemoved);
    connect(m_data, &ListCollectionBase::itemReplaced, this, &PickerList::onItemReplaced);
    connect(m_data, &ListCollectionBase::reset, this, &PickerList::onReset);
    connect(m_data, &QObject::destroyed, this, [this] { setSelectionInternal(-1, false); });
}

int PickerList::itemCount() const
{
    return m_data ? m_data->size() : 0;
}

QVariant PickerList::itemAt(int index) const
{
    return m_data ? m_data->variantAt(index) : QVariant();
}

void PickerList::onItemAdded(int index)
{
    if (m_selectedIndex >= 0 && m_selectedIndex >= index)
        setSelectionInternal(m_selectedIndex + 1, false);
}

void PickerList::onItemRemoved(int index)
{
    if (m_selectedIndex == index)
        setSelectionInternal(-1, false);
    else if (m_selectedIndex > index)
        setSelectionInternal(m_selectedIndex - 1, false);
}

void PickerList::onItemReplaced(int index)
{
    if (index >= 0 && index == m_selectedIndex)
        setSelectionInternal(m_selectedIndex, true);
}

void PickerList::onReset()
{
    setSelectionInternal(itemCount() > 0 ? 0 : -1, true);
}

// ---- selection -------------------------------------------------------------------------------------------

void PickerList::setSelectedIndex(int index)
{
    setSelectionInternal(index, false);
}

void PickerList::setSelectionInternal(int index, bool forceNotify)
{
    if (index < 0 || index >= itemCount())
        index = -1;
    const bool indexChanged = index != m_selectedIndex;
    m_selectedIndex = index;
    syncList();
    updateButtonLabel();
    if (indexChanged || forceNotify)
        emit changed();
}

QVariant PickerList::selectedItem() const
{
    return m_selectedIndex >= 0 ? itemAt(m_selectedIndex) : QVariant();
}

void PickerList::syncList()
{
    if (!m_list)
        return;
    QScopedValueRollback guard(m_syncingList, true);
    m_list->setSelectedIndex(m_selectedIndex);
    // The list lives on the pop-up layer while open, away from the picker's own enabled state.
    m_list->setEnabled(isEnabled());
}

// ---- labels ----------------------------------------------------------------------------------------------

void PickerList::setLabelField(const QString &field)
{
    m_labelField = field;
    m_rowLabelsSet = true;
    refreshRowLabels();
    updateButtonLabel();
}

void PickerList::setLabelFunction(LabelFunction fn)
{
    m_labelFn = std::move(fn);
    m_rowLabelsSet = true;
    refreshRowLabels();
    updateButtonLabel();
}

QString PickerList::itemToLabel(const QVariant &item) const
{
    if (m_labelFn)
        return item.isValid() ? m_labelFn(item) : QString();
    const QVariant v = DefaultListItemRenderer::itemField(item, m_labelField);
    if (v.isValid())
        return v.toString();
    if (item.isValid() && item.canConvert<QString>())
        return item.toString();
    return {};
}

void PickerList::setPrompt(const QString &prompt)
{
    m_prompt = prompt;
    updateButtonLabel();
}

void PickerList::setPopUpTitle(const QString &title)
{
    m_popUpTitle = title;
}

void PickerList::updateButtonLabel()
{
    m_button->setLabel(m_selectedIndex >= 0 ? itemToLabel(selectedItem()) : m_prompt);
}

void PickerList::applyRowLabels(ListItemRenderer *row) const
{
    // Rows keep the label settings of their own factory or style until the picker is given some.
    if (!m_rowLabelsSet)
        return;
    if (auto *d = qobject_cast<DefaultListItemRenderer *>(row)) {
        d->setLabelFunction(m_labelFn);
        d->setLabelField(m_labelField);
    }
}

void PickerList::refreshRowLabels()
{
    // Setting the initializer again runs it on every existing row and measures the rows anew.
    if (m_list)
        m_list->setItemRendererInitializer([this](ListItemRenderer *r) { applyRowLabels(r); });
}

// ---- button ----------------------------------------------------------------------------------------------

void PickerList::setButtonStyleName(const QString &name)
{
    m_buttonStyleName = name;
    m_button->setStyleNames(name.isEmpty() ? QStringList() : QStringList{name});
}

QSize PickerList::sizeHint() const
{
    return m_button->sizeHint();
}

QSize PickerList::minimumSizeHint() const
{
    return m_button->minimumSizeHint();
}

void PickerList::resizeEvent(QResizeEvent *e)
{
    KitBase<QWidget>::resizeEvent(e);
    m_button->setGeometry(rect());
}

void PickerList::changeEvent(QEvent *e)
{
    KitBase<QWidget>::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        syncList();
}

// ---- pop-up content --------------------------------------------------------------------------------------

void PickerList::initialize()
{
    m_button->setGeometry(rect());
    updateButtonLabel();
}

void PickerList::styleChanged()
{
    // The content is built after the first styling, so that it sees the content manager and list settings
    // the theme gave the picker; later stylings hand the list properties down again.
    if (!m_content)
        buildContent();
    else
        applyListProperties(m_list);
}

QWidget *PickerList::createPopUpContent()
{
    return createList();
}

List *PickerList::createList()
{
    List *l = m_listFactory ? m_listFactory() : nullptr;
    if (!l)
        l = new List();
    // Owned by the picker until the content takes it (not hidden explicitly, so that it shows with the
    // container a subclass puts it in).
    if (!l->parentWidget())
        l->setParent(this);
    l->setStyleNames(m_listStyleName.isEmpty() ? QStringList() : QStringList{m_listStyleName});
    l->ensureInitialized();
    // The rows' factory and style come from the list's own styling unless the picker was given its own.
    if (m_itemRendererFactory)
        l->setItemRendererFactory(m_itemRendererFactory);
    if (!m_itemRendererStyleName.isEmpty())
        l->setItemRendererStyleName(m_itemRendererStyleName);
    l->setItemRendererInitializer([this](ListItemRenderer *r) { applyRowLabels(r); });

    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = l;
    connect(l, &List::triggered, this, [this](int index) { itemTriggered(index); });
    connect(l, &List::changed, this, [this] {
        if (!m_syncingList)
            listSelectionChanged();
    });
    connectData();
    syncList();
    applyListProperties(l);
    return l;
}

void PickerList::applyListProperties(List *list)
{
    if (list && m_listInitializer)
        m_listInitializer(list);
}

void PickerList::buildContent()
{
    destroyContent();
    m_contentDirty = false;
    QWidget *content = createPopUpContent();
    if (!content)
        return;
    if (content->parentWidget() != this)
        content->setParent(this);
    content->hide();
    m_content = content;
    if (m_list && m_list != content && m_list->parentWidget() == this)
        m_list->hide();
}

void PickerList::destroyContent()
{
    QWidget *content = m_content;
    List *list = m_list;
    if (list)
        disconnect(list, nullptr, this, nullptr);
    m_content = nullptr;
    m_list = nullptr;
    // Deferred: the factory may change from inside a handler of the old list.
    if (list && list != content && !(content && content->isAncestorOf(list))) {
        list->hide();
        list->deleteLater();
    }
    if (content) {
        content->hide();
        content->deleteLater();
    }
}

void PickerList::setListStyleName(const QString &name)
{
    if (name == m_listStyleName)
        return;
    m_listStyleName = name;
    if (m_list) {
        m_list->setStyleNames(name.isEmpty() ? QStringList() : QStringList{name});
        applyListProperties(m_list);
    }
}

void PickerList::setListFactory(ListFactory factory)
{
    m_listFactory = std::move(factory);
    if (!isInitialized())
        return;
    if (isOpen())
        m_contentDirty = true;
    else
        buildContent();
}

void PickerList::setListInitializer(ListInitializer initializer)
{
    m_listInitializer = std::move(initializer);
    applyListProperties(m_list);
}

void PickerList::setItemRendererFactory(ItemRendererFactory factory)
{
    m_itemRendererFactory = std::move(factory);
    if (m_list)
        m_list->setItemRendererFactory(m_itemRendererFactory);
}

void PickerList::setItemRendererStyleName(const QString &name)
{
    m_itemRendererStyleName = name;
    if (m_list)
        m_list->setItemRendererStyleName(name);
}

// ---- pop-up ----------------------------------------------------------------------------------------------

PopUpContentManager *PickerList::popUpContentManager()
{
    if (!m_manager)
        attachManager(new CalloutPopUpContentManager(this));
    return m_manager;
}

void PickerList::setPopUpContentManager(PopUpContentManager *manager)
{
    if (manager && manager == m_manager)
        return;
    PopUpContentManager *old = m_manager;
    const bool wasOpen = old && old->isOpen();
    m_manager = nullptr;
    if (old) {
        disconnect(old, nullptr, this, nullptr);
        if (wasOpen)
            delete old; // takes the pop-up away now and gives the content back
        else
            old->deleteLater(); // may be replaced from inside one of its own signals
    }
    if (manager)
        attachManager(manager);
    if (wasOpen)
        managerClosed();
}

void PickerList::attachManager(PopUpContentManager *manager)
{
    manager->setParent(this);
    m_manager = manager;
    connect(manager, &PopUpContentManager::opened, this, &PickerList::opened);
    connect(manager, &PopUpContentManager::closed, this, &PickerList::managerClosed);
}

bool PickerList::isOpen() const
{
    return m_manager && m_manager->isOpen();
}

void PickerList::openList()
{
    if (isOpen() || !isEnabled())
        return;
    ensureInitialized();
    if (m_contentDirty || !m_content)
        buildContent();
    if (!m_content)
        return;
    popUpOpening();
    PopUpContentManager *manager = popUpContentManager();
    manager->setTitle(m_popUpTitle);
    syncList();
    manager->open(m_content, this);
    if (!manager->isOpen())
        return;
    if (m_list && m_selectedIndex >= 0)
        m_list->scrollToIndex(m_selectedIndex, false);
}

void PickerList::closeList()
{
    if (isOpen())
        m_manager->close();
}

void PickerList::itemTriggered(int index)
{
    if (!isEnabled())
        return;
    setSelectedIndex(index);
    closeList();
}

void PickerList::managerClosed()
{
    popUpClosed();
    if (m_contentDirty)
        buildContent();
    emit closed();
}
