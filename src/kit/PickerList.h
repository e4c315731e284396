#pragma once

#include "kit/Kit.h"
#include "kit/List.h"

#include <QPointer>
#include <QVariant>
#include <functional>

class Button;
class ListCollectionBase;
class ListItemRenderer;
class PopUpContentManager;

// A drop-down picker: a Button that shows the label of the selected item (or the prompt while nothing is
// selected) and, when tapped, opens a List of the items through a pluggable PopUpContentManager (a callout
// pointing at the picker unless another manager is set; drawers and centred panels show popUpTitle()).
//
// Selection: `selectedIndex` is -1 while nothing is selected; out-of-range indices select nothing. `changed`
// fires on every change of the selection, by a tap or by a call, and when the selected item is replaced.
// Changes of the data follow the list's rules: entries inserted or removed before the selected one move the
// index, removing the selected entry selects nothing. Replacing the rows (setDataProvider() with another
// collection, or a reset of the current one) selects the first row, or nothing when there are no rows, and
// always counts as a change, also when the index stays the same. Setting the same collection again does
// nothing.
//
// A tap on a row of the pop-up list makes that row the selection and closes the pop-up; while the picker is
// disabled it opens nothing and taps on an open list do nothing.
//
// The pop-up content (the list, or a group holding it that a subclass builds in createPopUpContent()) is
// built once the picker has been styled for the first time and kept for its life; it is built again only
// when the list factory changes. Between openings it is a hidden child of the picker; the content manager
// gives it back there.
class PickerList : public KitBase<QWidget>
{
    Q_OBJECT
public:
    // The style name of the list inside the picker's pop-up unless setListStyleName() gives another.
    static inline const QString LIST_STYLE_NAME = QStringLiteral("kit-picker-list-list");

    using LabelFunction = std::function<QString(const QVariant &item)>;
    using ListFactory = std::function<List *()>;
    using ListInitializer = std::function<void(List *)>;
    using ItemRendererFactory = std::function<ListItemRenderer *()>;

    explicit PickerList(QWidget *parent = nullptr);
    ~PickerList() override;

    QString styleLookupKey() const override { return QStringLiteral("PickerList"); }

    // Data. The picker does not own the collection; a destroyed collection counts as none.
    ListCollectionBase *dataProvider() const { return m_data; }
    void setDataProvider(ListCollectionBase *data);
    int itemCount() const;
    QVariant itemAt(int index) const;

    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // The item at selectedIndex() (invalid while nothing is selected).
    QVariant selectedItem() const;

    // The label of an item, for the button and (given to DefaultListItemRenderer rows) the pop-up rows: the
    // function when set, else the field of the item (DefaultListItemRenderer::itemField), else the item
    // itself when it is a plain value.
    QString labelField() const { return m_labelField; }
    void setLabelField(const QString &field);
    void setLabelFunction(LabelFunction fn);
    QString itemToLabel(const QVariant &item) const;

    // Shown on the button while nothing is selected.
    QString prompt() const { return m_prompt; }
    void setPrompt(const QString &prompt);
    // The heading of drawers and panels; handed to the content manager at every opening.
    QString popUpTitle() const { return m_popUpTitle; }
    void setPopUpTitle(const QString &title);

    // The picker's button and its style name.
    Button *button() const { return m_button; }
    QString buttonStyleName() const { return m_buttonStyleName; }
    void setButtonStyleName(const QString &name);

    // The pop-up list. The factory makes it (a plain List when none is set); it carries listStyleName().
    // The list initializer (the picker's list properties) runs on it after it was styled (so its settings
    // win over the list's style), whenever it is set, and after a new list style name restyled the list.
    List *list() const { return m_list; }
    QWidget *popUpContent() const { return m_content; }
    QString listStyleName() const { return m_listStyleName; }
    void setListStyleName(const QString &name);
    void setListFactory(ListFactory factory);
    void setListInitializer(ListInitializer initializer);
    // Rows of the pop-up list.
    void setItemRendererFactory(ItemRendererFactory factory);
    QString itemRendererStyleName() const { return m_itemRendererStyleName; }
    void setItemRendererStyleName(const QString &name);

    // How the list pops up. The picker owns the manager (a previous one is deleted; replacing it while open
    // closes the pop-up at once). Null restores the default, a CalloutPopUpContentManager.
    PopUpContentManager *popUpContentManager();
    void setPopUpContentManager(PopUpContentManager *manager);

    // Opens the pop-up (nothing happens while open or disabled).
    void openList();
    void closeList();
    // From the opening until the manager reported the pop-up closed (a closing slide included).
    bool isOpen() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed();
    void opened();
    void closed();

protected:
    void initialize() override;
    void styleChanged() override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

    // Builds the pop-up content. The default is the list from createList(); a subclass that puts more
    // around the list calls createList() once and returns its own container (the picker takes ownership).
    virtual QWidget *createPopUpContent();
    // Makes the pop-up list through the list factory, styles it, gives it the data, the selection, the rows'
    // settings and the list properties, and makes it the picker's list() (taps on its rows reach
    // itemTriggered()).
    List *createList();
    // Runs the list initializer on `list` (subclasses call it again when they restyle their content).
    void applyListProperties(List *list);
    // Runs before each opening, before the title goes to the content manager (a subclass sets its title
    // here).
    virtual void popUpOpening() {}
    // The manager reported that the pop-up closed (before `closed` is emitted).
    virtual void popUpClosed() {}
    // A tap on row `index` of the list: selects it and closes the pop-up (nothing while disabled).
    virtual void itemTriggered(int index);
    // The list's own selection changed (not while the picker hands its selection down to the list).
    virtual void listSelectionChanged() {}

private:
    void buildContent();
    void destroyContent();
    void connectData();
    void syncList();
    void updateButtonLabel();
    void setSelectionInternal(int index, bool forceNotify);
    void applyRowLabels(ListItemRenderer *row) const;
    void refreshRowLabels();
    void attachManager(PopUpContentManager *manager);
    void managerClosed();

    void onItemAdded(int index);
    void onItemRemoved(int index);
    void onItemReplaced(int index);
    void onReset();

    QPointer<ListCollectionBase> m_data;
    int m_selectedIndex = -1;
    QString m_labelField;
    LabelFunction m_labelFn;
    bool m_rowLabelsSet = false;
    QString m_prompt;
    QString m_popUpTitle;

    Button *m_button = nullptr;
    QString m_buttonStyleName;

    QPointer<QWidget> m_content;
    QPointer<List> m_list;
    QString m_listStyleName = LIST_STYLE_NAME;
    ListFactory m_listFactory;
    ListInitializer m_listInitializer;
    ItemRendererFactory m_itemRendererFactory;
    QString m_itemRendererStyleName;
    bool m_contentDirty = false;
    bool m_syncingList = false;

    PopUpContentManager *m_manager = nullptr;
};
