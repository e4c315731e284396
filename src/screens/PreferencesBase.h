#pragma once

#include "kit/Callout.h"
#include "kit/Screen.h"

#include <QPointer>

class Button;
class Header;
class Image;
class Label;
class LayoutGroup;
class LineHeader;
class PickerList;
class ScrollContainer;
class VerticalLayout;
template<class T> class ListCollection;
class XmlElement;

// What the tablet and the phone settings screens share: the logo block, the settings section (language,
// template and user pickers), the general section (counts, last update, update, log out and delete) and
// the other section (send log, backup; on tablets customer mode and the disaster simulation). The
// subclasses differ in arrangement, widths and picker kind only.
//
// Texts without a value show as empty. Handlers that rebuild every screen (language, customer mode, delete
// all) leave the rebuild to a later turn of the event loop, after they have returned.
class PreferencesBase : public Screen
{
    Q_OBJECT
public:
    ~PreferencesBase() override;

    void dispose() override;

    // Actions.
    void updateAllHandler();
    void deleteButtonHandler();
    // The confirmation callout's button: closes the callout, then deletes all data.
    void clearHandler();
    void backupButtonHandler();
    void customerModeHandler();
    // Refreshing on the update's notifications.
    void commitDataConfig();
    void commitDataContent();
    void commitDataDB();

    bool isTablet() const { return m_tablet; }
    PickerList *langPicker() const { return m_langPicker; }
    PickerList *sheetPicker() const { return m_sheetPicker; }
    PickerList *userPicker() const { return m_userPicker; }
    Button *updateButton() const { return m_update; }
    Button *clearButton() const { return m_clearButton; }
    Button *sendLogButton() const { return m_sendLog; }
    Button *backupButton() const { return m_backup; }
    // Null where the screen has none.
    Button *customerModeButton() const { return m_customerMode; }
    Button *disasterButton() const { return m_disaster; }
    Label *labelLastUpdate() const { return m_labelLastUpdate; }
    Label *customerLine() const { return m_customerLine; }
    Label *languagesLine() const { return m_languagesLine; }
    Label *templatesLine() const { return m_templatesLine; }
    Label *usersLine() const { return m_usersLine; }
    Label *leadsLine() const { return m_leadsLine; }
    Label *versionLabel() const { return m_version; }
    Label *versionFullLabel() const { return m_versionFull; }
    Header *header() const { return m_header; }
    ScrollContainer *scrollContainer() const { return m_scroll; }
    // The open delete confirmation (null while closed).
    Callout *callout() const { return m_callout; }

protected:
    PreferencesBase(bool tablet, QWidget *parent);
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    PickerList *makePicker(const QString &captionKey, LayoutGroup *section);
    Label *makeLine(QWidget *parent);
    Button *makeButton(const QString &label, QWidget *parent);
    LayoutGroup *makeColumn(QWidget *parent, double gap, bool justify);
    void refillPicker(PickerList *picker, ListCollection<XmlElement> *shown,
                      const ListCollection<XmlElement> *source, int selected,
                      void (PreferencesBase::*handler)());
    void langChanged();
    void sheetChanged();
    void userChanged();
    void updateWidths();
    void layoutScreen();
    QString lastUpdateText() const;

    const bool m_tablet;
    Header *m_header = nullptr;
    ScrollContainer *m_scroll = nullptr;
    LayoutGroup *m_content = nullptr;
    LayoutGroup *m_logoBlock = nullptr;
    Image *m_logo = nullptr;
    Label *m_version = nullptr;
    Label *m_versionFull = nullptr;
    LayoutGroup *m_columns = nullptr;
    LayoutGroup *m_leftColumn = nullptr;
    LayoutGroup *m_rightColumn = nullptr;
    LayoutGroup *m_countLeft = nullptr;
    LayoutGroup *m_countRight = nullptr;
    PickerList *m_langPicker = nullptr;
    PickerList *m_sheetPicker = nullptr;
    PickerList *m_userPicker = nullptr;
    // What the pickers show: copies of the model's lists taken at build and at every configuration, so a
    // configuration changing the model's lists does not move a picker before it is refilled.
    ListCollection<XmlElement> *m_languages = nullptr;
    ListCollection<XmlElement> *m_sheets = nullptr;
    ListCollection<XmlElement> *m_users = nullptr;
    Label *m_labelLastUpdate = nullptr;
    Label *m_customerLine = nullptr;
    Label *m_languagesLine = nullptr;
    Label *m_templatesLine = nullptr;
    Label *m_usersLine = nullptr;
    Label *m_leadsLine = nullptr;
    Button *m_update = nullptr;
    Button *m_clearButton = nullptr;
    Button *m_sendLog = nullptr;
    Button *m_backup = nullptr;
    Button *m_customerMode = nullptr;
    Button *m_disaster = nullptr;
    QPointer<Callout> m_callout;
    QList<QMetaObject::Connection> m_listeners;
};
