#pragma once

#include "kit/Screen.h"

#include <QPointer>
#include <functional>

class Button;
class Callout;
class Header;
class List;
class Model;
class ServiceController;
class StorageController;

// What the tablet and the phone lead overview share: the list of stored leads (`leads` of Model) whose
// selection is the application's selected lead, the header buttons for options, new lead, edit, upload and
// delete with their enable rules, the callouts and the password prompts that guard the actions. The two
// screens differ only in their layout, the detail panel of the tablet and a few choices (see the virtuals).
//
// Long work (an upload of one or of all leads) reports in the status popup of ServiceController; while one
// runs, a further tap on upload, upload all or delete starts nothing.
class OverviewBase : public Screen
{
    Q_OBJECT
public:
    ~OverviewBase() override;

    // The enable state of the three lead buttons for a selected lead's status (`selected` false: none).
    struct LeadButtons
    {
        bool upload = false;
        bool edit = false;
        bool remove = false;
    };
    static LeadButtons enableRules(bool selected, const QString &status);
    // The alpha of a switched-off lead button.
    static constexpr qreal OFF_ALPHA = 0.2;

    // Members (built when the screen is first shown).
    Header *listHeader = nullptr;
    List *list = nullptr;
    Button *optionsButton = nullptr;
    Button *newButton = nullptr;
    Button *editButton = nullptr;
    Button *uploadButton = nullptr;
    Button *deleteButton = nullptr;
    // The callout shown last (options or a confirmation); null once it has closed.
    QPointer<Callout> callout;
    Model &model;
    StorageController &storage;
    ServiceController &service;

    // The tap handlers of the header and callout buttons.
    void optionsButtonHandler();
    void newButtonHandler();
    void editButtonHandler();
    void uploadButtonHandler();
    void deleteButtonHandler();
    void uploadAllHandler();

    // The refresh: the phone applies the enable rules only, the tablet also fills its detail panel.
    virtual void updateData();

    // True while an upload started from here (or anywhere) has not ended.
    bool isLongWorkRunning() const;
    // The upload-all button of the open options callout (null while none is open).
    Button *uploadAllButton() const;
    // The button of the open confirmation callout (null while none is open).
    Button *confirmButton() const;

protected:
    explicit OverviewBase(QWidget *parent = nullptr);

    void initialize() override;
    void dispose() override;

    // Builds the headers with their buttons (the buttons exist already) and, on the tablet, the panel.
    virtual void buildLayout() = 0;
    // Whether an upload without an upload password asks for a confirmation first.
    virtual bool confirmsUpload() const = 0;
    // Whether new lead sits in the options callout (it then stays open after new lead).
    virtual bool newLeadInOptions() const = 0;
    // Header buttons show their label beside the icon.
    virtual bool headerLabels() const = 0;
    virtual QString editIconName() const = 0;
    // After the list selection changed, and after new lead: the tablet rebuilds its card thumbnails.
    virtual void selectionShown() {}
    // The screen's first show transition has ended (tablet: thumbnails).
    virtual void shownCompletely() {}

    // A header button with the style "button-header", its icon tinted in the header text colour.
    Button *headerButton(const QString &labelKey, const QString &textureName);
    // Applies the enable rules to the three lead buttons.
    void applyEnableRules();
    // Whether a lead is selected (0 <= leadSelected < number of leads).
    bool hasSelectedLead() const;
    QString selectedStatus() const;

private:
    void listChangeHandler();
    void leadSelectedChangeHandler();
    void closeCallout();
    // A button of a callout, 320 x SCALE wide, its untinted icon on the right.
    Button *calloutButton(const QString &label, const QString &textureName, double iconSize,
                          const QString &styleName = QString());
    // A modal confirmation callout at `origin` whose one button runs `action`, then closes.
    void showConfirmation(Button *origin, const QString &label, const QString &textureName,
                          const QString &styleName, std::function<void()> action);
    void startUpload();
    void startUploadAll();
    void deleteLead();

    QMetaObject::Connection m_leadSelectedConnection;
    QMetaObject::Connection m_transitionConnection;
    QPointer<Button> m_uploadAllButton;
    QPointer<Button> m_confirmButton;
    bool m_newLeadBlocked = false;
};
