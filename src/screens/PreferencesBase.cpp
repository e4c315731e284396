/*
 * Builds the settings screen in code and keeps its counts, pickers and last-update line in step
 * with the model. initialize() creates the widgets, runs the three commitData refreshes and
 * connects them to the controllers' DATA_CHANGED events; layoutScreen() then sizes everything and
 * does so again after a resize. Picker choices go into the shared Model as indexes, while
 * refillPicker() copies the model's lists the other way with the picker's signal detached.
 * Language, customer mode and clearing data go through afterHandler(), so the widget whose signal
 * is being handled is not destroyed under it.
 */
#include "screens/PreferencesBase.h"

#include "Model.h"
#include "Theme.h"
#include "components/LineHeader.h"
#include "components/PickerListTitle.h"
#include "components/popups/BackupPassPopup.h"
#include "components/popups/DeletePassPopup.h"
#include "controller/ContentController.h"
#include "controller/DatabaseController.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/Header.h"
#include "kit/HorizontalLayout.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/LayoutGroup.h"
#include "kit/ListCollection.h"
#include "kit/PickerList.h"
#include "kit/PopUpManager.h"
#include "kit/ScrollContainer.h"
#include "kit/TextureAtlas.h"
#include "kit/VerticalLayout.h"
#include "platform/DeploymentSettings.h"
#include "utils/Logger.h"
#include "utils/XmlUtil.h"

#include <QResizeEvent>
#include <QTimer>

namespace {
// A scale of zero or below counts as 1.0, so the gaps and widths multiplied by it neither vanish
// nor turn negative.
double scale()
{
    const double s = Model::getInstance().SCALE;
    return s > 0 ? s : 1.0;
}

// Joins a translated text and a number: a text of "Leads" with 12 gives "Leads: 12".
QString count(const QString &key, qsizetype n)
{
    return Model::getInstance().text(key) + QStringLiteral(": ") + QString::number(n);
}

// Runs `fn` once the handler that asks for it has returned.
void afterHandler(std::function<void()> fn)
{
    // The zero timer fires from the event loop. Its context object is the model and not the
    // screen, so the call still happens when the asking screen is gone by then.
    QTimer::singleShot(0, &Model::getInstance(), std::move(fn));
}
} // namespace

PreferencesBase::PreferencesBase(bool tablet, QWidget *parent) : Screen(parent), m_tablet(tablet)
{
    // The collections are children of the screen and stay empty until commitDataConfig() first
    // fills them.
    m_languages = new ListCollection<XmlElement>(this);
    m_sheets = new ListCollection<XmlElement>(this);
    m_users = new ListCollection<XmlElement>(this);
}

// This body runs before the base class deletes the child widgets and collections, so their
// teardown cannot reach a handler of a half-destroyed screen. The pickers are null if initialize()
// did not run.
PreferencesBase::~PreferencesBase()
{
    // The pickers lose their lists while the screen goes; that is no choice of the user.
    for (PickerList *p : {m_langPicker, m_sheetPicker, m_userPicker})
        if (p)
            disconnect(p, &PickerList::changed, this, nullptr);
}

// Returns a group with its own vertical layout. It is appended to the parent's layout if that is a
// KitLayout; otherwise the parent merely owns it and the caller has to place it.
LayoutGroup *PreferencesBase::makeColumn(QWidget *parent, double gap, bool justify)
{
    auto *group = new LayoutGroup(parent);
    auto *layout = new VerticalLayout(group);
    layout->setGap(gap);
    layout->setHorizontalAlign(justify ? KitLayout::HorizontalAlign::Justify
                                       : KitLayout::HorizontalAlign::Left);
    if (auto *outer = parent ? qobject_cast<KitLayout *>(parent->layout()) : nullptr)
        outer->addWidget(group);
    return group;
}

// The parent must not be null here, unlike in makeColumn(), because its layout is read without a
// check. The line starts empty and its text is set by the caller or a refresh.
Label *PreferencesBase::makeLine(QWidget *parent)
{
    auto *label = new Label(QString(), parent);
    label->setStyleName(QStringLiteral("label-pref-text"));
    label->setWordWrap(true);
    if (auto *layout = qobject_cast<KitLayout *>(parent->layout()))
        layout->addWidget(label);
    return label;
}

// The parent must not be null. The button is appended to the parent's layout, so the order of
// calls is the order within a section.
Button *PreferencesBase::makeButton(const QString &label, QWidget *parent)
{
    auto *button = new Button(label, parent);
    button->setAccessibleName(label);
    if (auto *layout = qobject_cast<KitLayout *>(parent->layout()))
        layout->addWidget(button);
    return button;
}

// Returns a picker without data, label function or handler. initialize() sets the label function
// afterwards, and refillPicker() supplies the list and the connection.
PickerList *PreferencesBase::makePicker(const QString &captionKey, LayoutGroup *section)
{
    const Model &m = Model::getInstance();
    const QString caption = m.text(captionKey);
    // Caption and picker as one pair, without a gap inside it.
    LayoutGroup *pair = makeColumn(section, 0, true);
    auto *label = makeLine(pair);
    label->setText(caption);
    PickerList *picker = nullptr;
    if (m_tablet) {
        picker = new PickerList(pair);
    } else {
        auto *titled = new PickerListTitle(pair);
        titled->setTitle(caption);
        // Held as the base type from here on, so the styling below and the callers need not know
        // which kind was made.
        picker = titled;
    }
    picker->setButtonStyleName(QStringLiteral("button-picker"));
    picker->setPrompt(m.text(QStringLiteral("choose")));
    picker->setAccessibleName(caption);
    // The cast relies on makeColumn() having given the pair a VerticalLayout.
    static_cast<KitLayout *>(pair->layout())->addWidget(picker);
    return picker;
}

// Has to run before the commitData methods and updateWidths(), which use these widgets without
// null checks. Widgets are added in the order in which they appear, so moving a block moves it on
// the screen.
void PreferencesBase::initialize()
{
    Model &m = Model::getInstance();
    const double s = scale();

    m_header = new Header(this);
    m_header->setTitle(m.text(QStringLiteral("settings")));
    m_header->setAccessibleName(m.text(QStringLiteral("settings")));
    m_scroll = new ScrollContainer(this);
    m_scroll->setAccessibleName(m.text(QStringLiteral("settings")));
    // Made without a parent, then handed to the scroll container by setContent().
    m_content = new LayoutGroup();
    auto *contentLayout = new VerticalLayout(m_content);
    contentLayout->setGap(64 * s);
    contentLayout->setHorizontalAlign(m_tablet ? KitLayout::HorizontalAlign::Left
                                               : KitLayout::HorizontalAlign::Justify);
    m_scroll->setContent(m_content);
    if (m_tablet)
        m_scroll->setPaddings(int(96 * s), int(128 * s), 0, int(128 * s));
    else
        m_scroll->setPadding(m.GRID_UNIT);

    // The logo block.
    m_logoBlock = makeColumn(m_content, 0, false);
    auto *logoLayout = static_cast<VerticalLayout *>(m_logoBlock->layout());
    m_logo = new Image(m_logoBlock);
    // Without an atlas the logo keeps its place but gets no texture; without a theme it gets no
    // tint.
    if (m.atlas)
        m_logo->setTexture(m.atlas->getTexture(QStringLiteral("logo01")));
    if (m.theme)
        m_logo->setTint(m.theme->COLOR_HEADER_TEXT);
    m_logo->setPixelSnapping(true);
    m_logo->setScaleMode(Image::ScaleMode::ShowAll);
    m_logo->setAccessibleName(QStringLiteral("Boothwise logo"));
    logoLayout->addWidget(m_logo);
    // The logo block has a gap of 0, so its uneven spaces come from spacer widgets, 32 scaled
    // units after the logo and 4 after the name.
    auto *gapAfterLogo = new QWidget(m_logoBlock);
    gapAfterLogo->setFixedSize(1, int(32 * s));
    logoLayout->addWidget(gapAfterLogo);
    auto *appName = new Label(QStringLiteral("Boothwise"), m_logoBlock);
    appName->setStyleName(QStringLiteral("label-appname"));
    logoLayout->addWidget(appName);
    auto *gapAfterName = new QWidget(m_logoBlock);
    gapAfterName->setFixedSize(1, int(4 * s));
    logoLayout->addWidget(gapAfterName);
    auto *versionRow = new LayoutGroup(m_logoBlock);
    auto *versionLayout = new HorizontalLayout(versionRow);
    versionLayout->setGap(8 * s);
    // The short text takes the first three characters of the version; the full version follows in
    // brackets at half opacity.
    m_version = new Label(QStringLiteral("Version ") + m.appVersion.left(3), versionRow);
    m_version->setStyleName(QStringLiteral("label-pref-small-text"));
    m_versionFull = new Label(QStringLiteral("(") + m.appVersion + QStringLiteral(")"), versionRow);
    m_versionFull->setStyleName(QStringLiteral("label-pref-small-text"));
    Kit::setAlpha(m_versionFull, 0.5);
    versionLayout->addWidget(m_version);
    versionLayout->addWidget(m_versionFull);
    logoLayout->addWidget(versionRow);

    // Where the sections go: on tablets two columns side by side, on phones one after the other.
    QWidget *settingsParent = m_content;
    QWidget *generalParent = m_content;
    // Stays null on phones. That null is not used, because the call that builds the other section
    // tests m_tablet first.
    QWidget *otherParent = nullptr;
    if (m_tablet) {
        m_columns = new LayoutGroup(m_content);
        auto *row = new HorizontalLayout(m_columns);
        row->setGap(128 * s);
        contentLayout->addWidget(m_columns);
        m_leftColumn = makeColumn(m_columns, 0, true);
        // The right column stacks two sections and so needs a gap; the left one holds a single
        // section and has none.
        m_rightColumn = makeColumn(m_columns, 48 * s, true);
        generalParent = m_leftColumn;
        settingsParent = m_rightColumn;
        otherParent = m_rightColumn;
    }

    // The heading is added before the section is returned, so whatever the caller adds lands below
    // it. It captures locals by reference and must not be kept beyond this function.
    auto makeSection = [&](QWidget *parent, const QString &key) {
        LayoutGroup *section = makeColumn(parent, 24 * s, true);
        auto *heading = new LineHeader(m.text(key).toUpper(), section);
        static_cast<KitLayout *>(section->layout())->addWidget(heading);
        return section;
    };

    // On tablets the settings section heads the right column; on phones it comes before the general one.
    LayoutGroup *settings = makeSection(settingsParent, QStringLiteral("settings"));
    m_langPicker = makePicker(QStringLiteral("language"), settings);
    m_sheetPicker = makePicker(QStringLiteral("template"), settings);
    m_userPicker = makePicker(QStringLiteral("user"), settings);
    // Makes a label function that reads one attribute from the item's XML node. The inner lambda
    // keeps the pointer and not a copy of the text, so pass string literals or other strings that
    // outlive the picker.
    const auto nameOf = [](const char *attribute) {
        return [attribute](const QVariant &item) {
            return Xml::attr(item.value<XmlElement>().node(), attribute);
        };
    };
    m_langPicker->setLabelFunction(nameOf("name"));
    m_userPicker->setLabelFunction(nameOf("username"));
    // A sheet's name is read from a child element, not from an attribute as for the other two
    // pickers.
    m_sheetPicker->setLabelFunction(
        [](const QVariant &item) { return Xml::childText(item.value<XmlElement>().node(), "sheetName"); });

    LayoutGroup *general = makeSection(generalParent, QStringLiteral("general"));
    {
        auto *counts = new LayoutGroup(general);
        auto *row = new HorizontalLayout(counts);
        row->setGap(0);
        static_cast<KitLayout *>(general->layout())->addWidget(counts);
        m_countLeft = makeColumn(counts, 24 * s, true);
        m_countRight = makeColumn(counts, 24 * s, true);
        m_customerLine = makeLine(m_countLeft);
        // This line and the two after it stay empty until commitDataConfig() runs further down.
        m_languagesLine = makeLine(m_countLeft);
        m_templatesLine = makeLine(m_countLeft);
        m_usersLine = makeLine(m_countLeft);
        m_leadsLine = makeLine(m_countRight);
        // Read once: these do not follow later changes while the screen is shown.
        m_customerLine->setText(m.text(QStringLiteral("customer")) + QStringLiteral(": ") + m.customer);
        m_leadsLine->setText(count(QStringLiteral("leads"), m.leads->size()));
    }
    m_labelLastUpdate = makeLine(general);
    m_update = makeButton(m.text(QStringLiteral("update")), general);
    m_clearButton = makeButton(m.text(QStringLiteral("logoutDelete")), general);
    connect(m_update, &Button::triggered, this, &PreferencesBase::updateAllHandler);
    connect(m_clearButton, &Button::triggered, this, &PreferencesBase::deleteButtonHandler);

    // On phones the other section lies inside the general one, below the log-out button.
    LayoutGroup *other = makeSection(m_tablet ? otherParent : general, QStringLiteral("other"));
    // Decided while building: a later change of customerModeEnabled does not add or remove the
    // button on this screen.
    if (m_tablet && m.customerModeEnabled) {
        m_customerMode = makeButton(m.text(QStringLiteral("customerModeButton")), other);
        connect(m_customerMode, &Button::triggered, this, &PreferencesBase::customerModeHandler);
    }
    m_sendLog = makeButton(m.text(QStringLiteral("sendLogButton")), other);
    connect(m_sendLog, &Button::triggered, this, [] { Logger::getInstance().upload(); });
    m_backup = makeButton(QStringLiteral("Backup"), other);
    connect(m_backup, &Button::triggered, this, &PreferencesBase::backupButtonHandler);
    // The account is likewise tested once, against the customer known at build time.
    if (m_tablet && DeploymentSettings::getInstance().isDiagnosticsAccount(m.customer)) {
        m_disaster = makeButton(QStringLiteral("Disaster Simulation"), other);
        connect(m_disaster, &Button::triggered, this, [] { StorageController::getInstance().destroyData(); });
    }

    // The refresh handlers run once now and then on every change notification.
    commitDataContent();
    // The connection handles are kept so that dispose() can cut them while the screen object still
    // exists.
    m_listeners << connect(&ContentController::getInstance(), &ContentController::contentEvent, this,
                           [this](const ContentEvent &e) {
                               if (e.type == ContentEvent::DATA_CHANGED)
                                   commitDataContent();
                           });
    // This first run fills the pickers and connects their changed signals, so the label functions
    // have to be set before it.
    commitDataConfig();
    m_listeners << connect(&ServiceController::getInstance(), &ServiceController::configEvent, this,
                           [this](const ConfigEvent &e) {
                               if (e.type == ConfigEvent::DATA_CHANGED)
                                   commitDataConfig();
                           });
    commitDataDB();
    m_listeners << connect(&DatabaseController::getInstance(), &DatabaseController::databaseEvent, this,
                           [this](const DatabaseEvent &e) {
                               if (e.type == DatabaseEvent::DATA_CHANGED)
                                   commitDataDB();
                           });
    // Comes last because it sizes the logo, the count columns and, on tablets, both main columns.
    layoutScreen();
}

// Afterwards notifications no longer refresh the screen and picker changes no longer write into
// the model, while the button connections stay. A second call finds an empty connection list and
// does no harm.
void PreferencesBase::dispose()
{
    for (const QMetaObject::Connection &c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
    for (PickerList *p : {m_langPicker, m_sheetPicker, m_userPicker})
        if (p)
            disconnect(p, &PickerList::changed, this, nullptr);
    // m_callout is a QPointer, so it reads as null if the callout has already been deleted.
    if (m_callout)
        m_callout->close();
}

QString PreferencesBase::lastUpdateText() const
{
    const Model &m = Model::getInstance();
    return m.text(QStringLiteral("lastUpdated")) + QStringLiteral(": ") + m.lastUpdate;
}

// Renews the last-update line alone; the leads count keeps the value it got in initialize().
void PreferencesBase::commitDataContent()
{
    m_labelLastUpdate->setText(lastUpdateText());
}

void PreferencesBase::commitDataDB()
{
    m_labelLastUpdate->setText(lastUpdateText());
}

// Counts, lists and selections are all read from the model, so a refresh keeps the user's choice
// as long as the model still holds that index.
void PreferencesBase::commitDataConfig()
{
    const Model &m = Model::getInstance();
    m_languagesLine->setText(count(QStringLiteral("languages"), m.languages->size()));
    m_usersLine->setText(count(QStringLiteral("user"), m.users->size()));
    m_templatesLine->setText(count(QStringLiteral("templates"), m.sheets->size()));
    m_labelLastUpdate->setText(lastUpdateText());
    refillPicker(m_userPicker, m_users, m.users, m.userSelected, &PreferencesBase::userChanged);
    refillPicker(m_sheetPicker, m_sheets, m.sheets, m.sheetSelected, &PreferencesBase::sheetChanged);
    refillPicker(m_langPicker, m_languages, m.languages, m.langSelected(), &PreferencesBase::langChanged);
}

// Copies the model's list into the picker's own collection and then restores the selection. The
// handler is passed as a member pointer so that one routine serves all three pickers.
void PreferencesBase::refillPicker(PickerList *picker, ListCollection<XmlElement> *shown,
                                   const ListCollection<XmlElement> *source, int selected,
                                   void (PreferencesBase::*handler)())
{
    // Detached while refilled, so refilling writes nothing into the model.
    disconnect(picker, &PickerList::changed, this, nullptr);
    // From the second refill on, the picker already shows this collection, so its items change
    // under it here.
    shown->setItems(source->items());
    picker->setDataProvider(shown);
    // Comes after the new items, so that the index refers to the new list and not to the previous
    // one.
    picker->setSelectedIndex(selected);
    // With no entry or one there is nothing to choose: sizes 0 and 1 disable the picker, 2 enables
    // it.
    picker->setEnabled(shown->size() > 1);
    // Without the disconnect above, each refill would add a connection, and after three refills
    // one choice would run the handler three times.
    connect(picker, &PickerList::changed, this, handler);
}

void PreferencesBase::langChanged()
{
    Model &m = Model::getInstance();
    // Set before the refresh is posted, so the rebuilt screens read the new language.
    m.setLang(m_langPicker->selectedIndex(), false);
    // Every screen is rebuilt in the new language once this handler has returned.
    afterHandler([] { Model::getInstance().requestScreenRefresh(); });
}

// The picker's index is valid for the model's list because refillPicker() copies the items in the
// same order. Nothing shown here depends on the choice, so no refresh follows.
void PreferencesBase::sheetChanged()
{
    Model::getInstance().sheetSelected = m_sheetPicker->selectedIndex();
}

void PreferencesBase::userChanged()
{
    Model::getInstance().userSelected = m_userPicker->selectedIndex();
}

// Changes nothing on the screen itself; labels and pickers follow when DATA_CHANGED events reach
// the commitData methods.
void PreferencesBase::updateAllHandler()
{
    ServiceController::getInstance().getServer();
}

// Confirmation takes one of two forms: a popup where DeletePassPopup requires it, otherwise a
// callout holding a single delete button. Both end in a posted clearData().
void PreferencesBase::deleteButtonHandler()
{
    if (DeletePassPopup::isRequired()) {
        auto *popup = new DeletePassPopup();
        // Captures nothing of this screen, so the callback does not depend on the screen still
        // existing.
        popup->clearData = [] { afterHandler([] { StorageController::getInstance().clearData(); }); };
        PopUpManager::addPopUp(popup, true, true);
        return;
    }
    // A second press while the callout is open does not open another one.
    if (m_callout)
        return;
    auto *button = new Button(Model::getInstance().text(QStringLiteral("logoutDelete")));
    button->setStyleName(QStringLiteral("button-delete"));
    button->setAccessibleName(button->label());
    // The confirming button is as wide as the left column on tablets and as the log-out button on
    // phones. The minimum of 1 covers a width of 0.
    const int width = m_tablet && m_leftColumn ? m_leftColumn->width() : m_clearButton->width();
    button->setFixedWidth(qMax(1, width));
    connect(button, &Button::triggered, this, &PreferencesBase::clearHandler);
    m_callout = Callout::show(button, m_clearButton, Callout::Any, true);
}

void PreferencesBase::clearHandler()
{
    if (m_callout) {
        m_callout->close();
        // Reset at once, so deleteButtonHandler() can open a new callout even if the closed one is
        // deleted later.
        m_callout = nullptr;
    }
    // All data goes and every screen is rebuilt, this one included: after this handler has returned.
    afterHandler([] { StorageController::getInstance().clearData(); });
}

void PreferencesBase::backupButtonHandler()
{
    PopUpManager::addPopUp(new BackupPassPopup(), true, true);
}

void PreferencesBase::customerModeHandler()
{
    // Set before the refresh is posted, so the rebuilt screens already see customer mode.
    Model::getInstance().customerMode = true;
    afterHandler([] { Model::getInstance().requestScreenRefresh(); });
}

void PreferencesBase::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    layoutScreen();
}

void PreferencesBase::updateWidths()
{
    const Model &m = Model::getInstance();
    const double s = scale();
    int logoWidth = 0;
    int countWidth = 0;
    if (m_tablet) {
        // 384 is three times 128: the two side paddings and the gap between the columns set in
        // initialize(). A width of 2048 at scale 1 gives (2048 - 384) / 2 = 832; a width of 300
        // would give -42 and becomes 1.
        const int column = qMax(1, int((width() - 384 * s) / 2));
        m_leftColumn->setFixedWidth(column);
        m_rightColumn->setFixedWidth(column);
        // Half a column each, so the two count columns, which have no gap between them, fill one
        // main column: 832 gives 416 and 416.
        logoWidth = countWidth = qMax(1, column / 2);
    } else {
        // The scroll padding takes one GRID_UNIT on either side. With a width of 750 and a unit of
        // 80 this is (750 - 160) / 2 = 295, and two count columns fill the remaining 590.
        logoWidth = countWidth = qMax(1, (width() - 2 * m.GRID_UNIT) / 2);
    }
    m_logo->setFixedWidth(logoWidth);
    m_countLeft->setFixedWidth(countWidth);
    m_countRight->setFixedWidth(countWidth);
}

void PreferencesBase::layoutScreen()
{
    // A resize that arrives before initialize() is ignored.
    if (!m_header)
        return;
    const Model &m = Model::getInstance();
    // The header is at least 1.5 grid units high, and the status bar padding is added on top of
    // that. A hint of 90, a unit of 80 and a padding of 40 give max(90, 120) + 40 = 160.
    const int headerHeight =
        qMax(m_header->sizeHint().height(), int(m.GRID_UNIT * 1.5)) + int(m.STATUSBAR_PADDING);
    m_header->setGeometry(0, 0, width(), headerHeight);
    // The scroll area gets the rest, or 0 when the header is taller than the screen.
    m_scroll->setGeometry(0, headerHeight, width(), qMax(0, height() - headerHeight));
    updateWidths();
}
