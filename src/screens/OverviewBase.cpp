/*
 * Runs the lead list, its header buttons and the actions behind them, leaving the arrangement to
 * subclasses. initialize builds buttons and list, lets buildLayout place them, and only then
 * connects the list, so restoring the selection loads nothing. A tap in the list goes through
 * StorageController, and the model's leadSelected decides what the list finally shows. Uploads and
 * deletions are checked against a running upload both when the button is tapped and again when the
 * action starts, since a prompt or callout can stay open in between. One callout is open at a
 * time, tracked by the callout pointer.
 */
#include "screens/OverviewBase.h"

#include "Model.h"
#include "Theme.h"
#include "components/popups/DeleteLeadPassPopup.h"
#include "components/popups/NoEditPopup.h"
#include "components/popups/UploadPassPopup.h"
#include "components/renderer/OverviewRenderer.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/Header.h"
#include "kit/LayoutGroup.h"
#include "kit/List.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "kit/TextureAtlas.h"
#include "kit/Tween.h"
#include "kit/VerticalLayout.h"
#include "utils/Logger.h"

namespace {
constexpr double CALLOUT_BUTTON_WIDTH = 320;
constexpr double CONFIRM_ICON_SIZE = 48;
constexpr double NEW_LEAD_PAUSE_SECONDS = 1.0;
constexpr double NEW_LEAD_SCROLL_SECONDS = 1.0;

void log(const QString &msg)
{
    Logger::getInstance().log(msg);
}

// The operations the upload prompt runs: they start nothing while an upload is still under way, so a
// prompt confirmed late cannot start a second run beside the first.
void uploadSelectedLeadOnce()
{
    ServiceController &service = ServiceController::getInstance();
    if (service.isUploadRunning()) {
        log(QStringLiteral("Overview: an upload is under way, the upload is not started again"));
        return;
    }
    service.uploadSelectedLead();
}

// A plain function that holds no pointer to the screen, so a password prompt can still call it
// after the screen is gone. The same goes for uploadSelectedLeadOnce.
void uploadAllOnce()
{
    ServiceController &service = ServiceController::getInstance();
    if (service.isUploadRunning()) {
        log(QStringLiteral("Overview: an upload is under way, upload all is not started"));
        return;
    }
    service.uploadAll();
}
} // namespace

// Binds the shared model and controllers only. Widgets are made in initialize, since the virtual
// methods that choose labels and icons cannot reach the subclass from a constructor.
OverviewBase::OverviewBase(QWidget *parent)
    : Screen(parent), model(Model::getInstance()), storage(StorageController::getInstance()),
      service(ServiceController::getInstance())
{
}

OverviewBase::~OverviewBase()
{
    // Does nothing when dispose has already closed the callout.
    closeCallout();
}

// Maps a status to the flags in the order upload, edit, remove. An incomplete lead, for example,
// gives {false, true, true}: it can be edited and deleted but not uploaded. Deleting is allowed
// for each selected lead, whatever its status.
OverviewBase::LeadButtons OverviewBase::enableRules(bool selected, const QString &status)
{
    if (!selected)
        return {false, false, false};
    if (status == Model::LEAD_STATUS_INCOMPLETE)
        return {false, true, true};
    if (status == Model::LEAD_STATUS_LOCAL)
        return {true, true, true};
    if (status == Model::LEAD_STATUS_XML_VERIFIED)
        return {true, false, true};
    if (status == Model::LEAD_STATUS_VERIFIED)
        return {false, false, true};
    // A status not named above, including an empty one, leaves the three buttons on.
    return {true, true, true};
}

// Guards the access to leads->at: the list may be null, and the selected index may lie outside it,
// as when nothing is selected.
bool OverviewBase::hasSelectedLead() const
{
    return model.leads && model.leads->inRange(model.leadSelected());
}

// Reads the status from the lead list, not from the open lead's document. Without a selection it
// returns a null string, which the enable rules never look at because they test the selection
// first.
QString OverviewBase::selectedStatus() const
{
    return hasSelectedLead() ? model.leads->at(model.leadSelected()).status : QString();
}

Button *OverviewBase::uploadAllButton() const
{
    return m_uploadAllButton;
}

Button *OverviewBase::confirmButton() const
{
    return m_confirmButton;
}

bool OverviewBase::isLongWorkRunning() const
{
    return service.isUploadRunning();
}

// When headerLabels is false the button shows no text, but its accessible name still carries the
// label. A texture missing from the atlas costs the icon and nothing else.
Button *OverviewBase::headerButton(const QString &labelKey, const QString &textureName)
{
    const QString text = model.text(labelKey);
    auto *b = new Button(headerLabels() ? text : QString(), this);
    b->setStyleName(Theme::BUTTON_HEADER);
    if (model.atlas && model.atlas->hasTexture(textureName)) {
        b->setIcon(model.atlas->getTexture(textureName),
                   model.theme ? model.theme->COLOR_HEADER_TEXT : quint32(0x034266));
    }
    // Whole pixels, so the icon is drawn sharp.
    const int icon = qMax(1, model.ICON_SIZE_HEADER);
    b->setIconSize(QSizeF(icon, icon));
    b->setAccessibleName(text);
    return b;
}

// The order matters: buttons, listHeader and list must exist before buildLayout places them, and
// the subclass's panel must exist before updateData fills it.
void OverviewBase::initialize()
{
    Screen::initialize();
    optionsButton = headerButton(QStringLiteral("options"), QStringLiteral("icon_options_64"));
    // With new lead in the options callout, newButton stays null here and is set while that
    // callout is open.
    if (!newLeadInOptions())
        newButton = headerButton(QStringLiteral("news"), QStringLiteral("icon_plus_64"));
    editButton = headerButton(QStringLiteral("edit"), editIconName());
    uploadButton = headerButton(QStringLiteral("upload"), QStringLiteral("icon_upload_64"));
    deleteButton = headerButton(QStringLiteral("delet"), QStringLiteral("icon_delete_64"));
    connect(optionsButton, &Button::triggered, this, &OverviewBase::optionsButtonHandler);
    if (newButton)
        connect(newButton, &Button::triggered, this, &OverviewBase::newButtonHandler);
    connect(editButton, &Button::triggered, this, &OverviewBase::editButtonHandler);
    connect(uploadButton, &Button::triggered, this, &OverviewBase::uploadButtonHandler);
    connect(deleteButton, &Button::triggered, this, &OverviewBase::deleteButtonHandler);

    listHeader = new Header(this);
    listHeader->setAccessibleName(model.text(QStringLiteral("overview")));

    list = new List(this);
    list->setStyleName(Theme::LIST_LEADS);
    list->setItemRendererStyleName(Theme::RENDERER_OVERVIEWLIST);
    list->setItemRendererFactory([] { return new OverviewRenderer; });
    list->setScrollDuration(NEW_LEAD_SCROLL_SECONDS);
    list->setAccessibleName(model.text(QStringLiteral("overview")));
    // The data comes before the selected index, so that the index refers to a filled list.
    list->setDataProvider(model.leads);
    // The first selection opens no lead: the list's listener is connected only below.
    list->setSelectedIndex(model.leadSelected());
    if (list->selectedIndex() >= 0)
        list->scrollToIndex(list->selectedIndex(), false);

    buildLayout();

    m_leadSelectedConnection =
        connect(&model, &Model::leadSelectedChange, this, &OverviewBase::leadSelectedChangeHandler);
    // The list is not connected yet, so the first fill has to be called directly.
    updateData();
    connect(list, &List::changed, this, &OverviewBase::listChangeHandler);
    // The connection is cut on its first signal, so shownCompletely runs once and not again for
    // later transitions. Without a navigator it is not called from here.
    if (ScreenNavigator *nav = screenNavigator()) {
        m_transitionConnection = connect(nav, &ScreenNavigator::transitionComplete, this, [this] {
            disconnect(m_transitionConnection);
            shownCompletely();
        });
    }
}

// Cuts the signals from the model and the navigator first, so that neither can reach the screen
// while it is being taken down.
void OverviewBase::dispose()
{
    disconnect(m_leadSelectedConnection);
    disconnect(m_transitionConnection);
    closeCallout();
    Screen::dispose();
}

// Loads the tapped lead and refreshes the display. With lead 2 open and 5 tapped, loadLead(5)
// either moves leadSelected to 5 or leaves it at 2, and in the second case the list is set back to
// 2. Should that reset signal another change, the nested call finds both indexes equal and loads
// nothing.
void OverviewBase::listChangeHandler()
{
    if (list->selectedIndex() != model.leadSelected()) {
        storage.loadLead(list->selectedIndex());
        // When the open lead could not be written it stays open: the list goes back to it.
        if (list->selectedIndex() != model.leadSelected())
            list->setSelectedIndex(model.leadSelected());
    }
    updateData();
    selectionShown();
}

// The opposite direction of listChangeHandler: the model changed and the list follows. Comparing
// first keeps the two handlers from answering each other endlessly.
void OverviewBase::leadSelectedChangeHandler()
{
    if (list->selectedIndex() != model.leadSelected())
        list->setSelectedIndex(model.leadSelected());
}

// Sets both the enabled state and the alpha, so that a button that is off also looks off. The
// click handlers for upload, edit and delete test isEnabled again, because they are public and can
// be called without a tap.
void OverviewBase::applyEnableRules()
{
    const LeadButtons rules = enableRules(hasSelectedLead(), selectedStatus());
    const QList<QPair<Button *, bool>> buttons{
        {uploadButton, rules.upload}, {editButton, rules.edit}, {deleteButton, rules.remove}};
    for (const auto &[button, on] : buttons) {
        if (!button)
            continue;
        button->setEnabled(on);
        Kit::setAlpha(button, on ? 1.0 : OFF_ALPHA);
    }
}

void OverviewBase::updateData()
{
    applyEnableRules();
}

// The member is cleared before close is called, so code that runs during the closing sees no open
// callout and a nested call ends at once.
void OverviewBase::closeCallout()
{
    if (callout) {
        Callout *open = callout;
        callout = nullptr;
        open->close();
    }
}

// The button has no parent yet; the caller puts it into a group or hands it to the callout. With
// an empty textureName the iconSize is not used.
Button *OverviewBase::calloutButton(const QString &label, const QString &textureName, double iconSize,
                                    const QString &styleName)
{
    auto *b = new Button(label);
    if (!styleName.isEmpty())
        b->setStyleName(styleName);
    if (!textureName.isEmpty() && model.atlas && model.atlas->hasTexture(textureName)) {
        b->setIcon(model.atlas->getTexture(textureName));
        const int icon = qMax(1, qRound(iconSize));
        b->setIconSize(QSizeF(icon, icon));
        b->setIconPosition(Button::IconPosition::Right);
    }
    // At a scale of 0.5 the width is 160. Minimum and fixed width are both set, so a long or short
    // label does not change it.
    const double w = CALLOUT_BUTTON_WIDTH * model.SCALE;
    b->setMinWidth(w);
    b->setFixedWidth(qRound(w));
    b->setAccessibleName(label);
    return b;
}

// Replaces an open callout by one with a single button. A tap on that button runs action; closing
// the callout in another way drops it unused.
void OverviewBase::showConfirmation(Button *origin, const QString &label, const QString &textureName,
                                    const QString &styleName, std::function<void()> action)
{
    closeCallout();
    Button *b = calloutButton(label, textureName, CONFIRM_ICON_SIZE * model.SCALE, styleName);
    m_confirmButton = b;
    connect(b, &Button::triggered, this, [this, b, action = std::move(action)] {
        // Ignores a tap that arrives when this callout has closed or another has taken its place.
        // Since closeCallout clears the pointer, a second quick tap on b cannot run the action
        // twice.
        if (!callout || callout->content() != b)
            return;
        action();
        closeCallout();
    });
    callout = Callout::show(b, origin, Callout::Any, true);
}

// Opens the options callout, with upload all alone or, if newLeadInOptions is true, with new lead
// below it. The buttons are built anew on each opening, so they are connected here and not in
// initialize.
void OverviewBase::optionsButtonHandler()
{
    closeCallout();
    QWidget *content = nullptr;
    Button *uploadAll = nullptr;
    if (newLeadInOptions()) {
        auto *group = new LayoutGroup;
        auto *layout = new VerticalLayout(group);
        layout->setGap(model.GRID_UNIT * 0.25);
        uploadAll = calloutButton(model.text(QStringLiteral("uploadall")), QStringLiteral("icon_upload_64"),
                                  model.ICON_SIZE_HEADER);
        Button *newLead = calloutButton(model.text(QStringLiteral("news")), QStringLiteral("icon_plus_64"),
                                        model.ICON_SIZE_HEADER);
        uploadAll->setParent(group);
        newLead->setParent(group);
        layout->addWidget(uploadAll);
        layout->addWidget(newLead);
        connect(newLead, &Button::triggered, this, &OverviewBase::newButtonHandler);
        // newButton now points into the callout, so it has to be reset when the callout closes;
        // otherwise it would be left dangling.
        newButton = newLead;
        content = group;
    } else {
        uploadAll = calloutButton(model.text(QStringLiteral("uploadall")), QString(), 0);
        content = uploadAll;
    }
    // Held in a QPointer, which turns null by itself once the button is destroyed with its
    // callout.
    m_uploadAllButton = uploadAll;
    connect(uploadAll, &Button::triggered, this, &OverviewBase::uploadAllHandler);
    callout = Callout::show(content, optionsButton, Callout::Any, true);
    if (newLeadInOptions()) {
        // The new-lead button lives as long as the callout.
        connect(callout, &Callout::closed, this, [this] { newButton = nullptr; });
    }
}

// Starts the upload of the leads, through the password prompt if one is required. The options
// callout is closed on each path, also when a running upload makes the tap useless.
void OverviewBase::uploadAllHandler()
{
    if (isLongWorkRunning()) {
        log(QStringLiteral("Overview: an upload is under way, upload all is not started"));
        closeCallout();
        return;
    }
    if (UploadPassPopup::isRequired()) {
        // The prompt receives the function to run once it is passed; that function checks for a
        // running upload again, since one may have begun while the prompt was open.
        PopUpManager::addPopUp(new UploadPassPopup(uploadAllOnce, model.text(QStringLiteral("uploadall"))),
                               true, true);
    } else {
        startUploadAll();
    }
    closeCallout();
}

void OverviewBase::startUploadAll()
{
    uploadAllOnce();
}

void OverviewBase::startUpload()
{
    uploadSelectedLeadOnce();
}

// A required password takes precedence over the confirmation callout, so the user is asked one
// question at most. With neither, the upload starts at once.
void OverviewBase::uploadButtonHandler()
{
    if (!hasSelectedLead() || !uploadButton->isEnabled())
        return;
    if (isLongWorkRunning()) {
        log(QStringLiteral("Overview: an upload is under way, the upload is not started again"));
        return;
    }
    if (UploadPassPopup::isRequired()) {
        PopUpManager::addPopUp(
            new UploadPassPopup(uploadSelectedLeadOnce, model.text(QStringLiteral("upload"))), true, true);
    } else if (confirmsUpload()) {
        showConfirmation(uploadButton, model.text(QStringLiteral("upload")), QStringLiteral("icon_upload_64"),
                         QString(), [this] { startUpload(); });
    } else {
        startUpload();
    }
}

// Checks once more for a running upload, because one may have started while the confirmation
// callout was open.
void OverviewBase::deleteLead()
{
    if (isLongWorkRunning()) {
        log(QStringLiteral("Overview: an upload is under way, the lead is not deleted"));
        return;
    }
    // A failed write of the lead list is reported by the controller itself.
    storage.deleteSelectedLead();
}

// Deletion always needs a second step: the password popup if one is required, otherwise the
// confirmation callout that leads to deleteLead.
void OverviewBase::deleteButtonHandler()
{
    if (!hasSelectedLead() || !deleteButton->isEnabled())
        return;
    if (isLongWorkRunning()) {
        log(QStringLiteral("Overview: an upload is under way, the lead is not deleted"));
        return;
    }
    if (DeleteLeadPassPopup::isRequired()) {
        PopUpManager::addPopUp(new DeleteLeadPassPopup, true, true);
        return;
    }
    showConfirmation(deleteButton, model.text(QStringLiteral("delet")), QStringLiteral("icon_delete_64"),
                     Theme::BUTTON_DELETE, [this] { deleteLead(); });
}

// Creates a lead, selects it, scrolls to it and refreshes the panel and the thumbnails.
void OverviewBase::newButtonHandler()
{
    if (m_newLeadBlocked)
        return;
    // This way out comes before the block is set, so each further tap shows the popup again.
    if (model.disasterStruck) {
        storage.showDisasterPopup();
        return;
    }
    // Set before the lead is created, so that a double tap creates one lead and not two. The block
    // ends after NEW_LEAD_PAUSE_SECONDS.
    m_newLeadBlocked = true;
    storage.createNewLead();
    // The list may already stand at this index, because leadSelectedChangeHandler follows the
    // model. It might then report no change, which is why the refresh below is called directly.
    list->setSelectedIndex(model.leadSelected());
    if (list->selectedIndex() >= 0)
        list->scrollToIndex(list->selectedIndex(), true);
    updateData();
    selectionShown();
    Tween::delayedCall(this, NEW_LEAD_PAUSE_SECONDS, [this] { m_newLeadBlocked = false; });
}

// Opens the editor for the selected lead. The status is tested before isEnabled, since the button
// may still be on from an earlier status; the popup then explains the refusal and updateData
// switches the button off.
void OverviewBase::editButtonHandler()
{
    if (!hasSelectedLead())
        return;
    // The status may have changed since the last refresh without a notification.
    if (selectedStatus() == Model::LEAD_STATUS_XML_VERIFIED) {
        PopUpManager::addPopUp(new NoEditPopup, true, true);
        updateData();
        return;
    }
    if (!editButton->isEnabled())
        return;
    // The navigator holding this screen is preferred and the one in the model is the fallback; if
    // both are null the tap does nothing.
    ScreenNavigator *nav = screenNavigator() ? screenNavigator() : model.nav.data();
    if (nav)
        nav->show(QStringLiteral("editor"));
}
