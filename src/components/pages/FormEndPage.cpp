/*
 * Builds the closing page in createForm(): a status column with a complete and an incomplete
 * group, and an actions column with the upload and, where hasNewLeadGroup() allows it, the new
 * lead. update() runs the validation callback, switches between the two status groups and connects
 * or disconnects the upload button to match. The two stored connections are the armed state
 * itself, so a disarmed button has no handler here. Both actions disarm their button before they
 * post the screen change to the event loop. disposeForm() deletes the controls but keeps
 * `results`.
 */
#include "components/pages/FormEndPage.h"

#include "Model.h"
#include "Theme.h"
#include "components/popups/ValidationPopup.h"
#include "components/renderer/BottomBorderItemRenderer.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/HorizontalLayout.h"
#include "kit/Label.h"
#include "kit/LayoutGroup.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/PagingScrollContainer.h"
#include "kit/Quad.h"
#include "kit/ScreenNavigator.h"
#include "kit/TextureAtlas.h"
#include "kit/VerticalLayout.h"
#include "utils/Logger.h"

#include <QResizeEvent>
#include <QTimer>
#include <QVariantMap>

namespace {
const QString KEY_NAME = QStringLiteral("name");
const QString KEY_PAGE = QStringLiteral("page");

QString tr_(const char *key)
{
    return Model::getInstance().text(QLatin1String(key));
}

void log(const QString &line)
{
    Logger::getInstance().log(line);
}

// The screen change that ends the editor. Posted, so it runs after the tap's handler has returned and the
// editor is never torn down under its own control.
void afterHandler(QObject *fallbackContext, std::function<void(ScreenNavigator *)> change)
{
    ScreenNavigator *nav = Model::getInstance().nav;
    // The context object cancels the change if it is destroyed before the timer fires. The
    // navigator is read again at that moment, so `change` can receive null and has to check for
    // it.
    QObject *context = nav ? static_cast<QObject *>(nav) : fallbackContext;
    QTimer::singleShot(0, context, [change = std::move(change)] { change(Model::getInstance().nav); });
}
} // namespace

FormEndPage::FormEndPage(PagingScrollContainer *scrollContainer, ValidateLead validateFields,
                         const XmlElement &data, QWidget *parent)
    : BasePage(parent), scrollContainer(scrollContainer), validateFields(std::move(validateFields)),
      data(data)
{
}

FormEndPage::~FormEndPage() = default;

void FormEndPage::initialize()
{
    BasePage::initialize();
    const int g = Model::getInstance().GRID_UNIT;
    if (stacksColumns()) {
        groupLayout()->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
        groupLayout()->setPadding(g);
    } else {
        groupLayout()->setHorizontalAlign(KitLayout::HorizontalAlign::Center);
        groupLayout()->setPaddings(g, 2 * g, 2 * g, 2 * g);
    }
}

// The new group joins the parent's layout only if that is a KitLayout, so m_columns must have its
// layout before a column is added to it. Under another parent the group is merely a child widget.
LayoutGroup *FormEndPage::addGroup(QWidget *parent, double gap)
{
    auto *g = new LayoutGroup(parent);
    auto *layout = new VerticalLayout(g);
    layout->setHorizontalAlign(KitLayout::HorizontalAlign::Center);
    layout->setGap(gap);
    if (auto *kit = parent ? qobject_cast<KitLayout *>(parent->layout()) : nullptr)
        kit->addWidget(g);
    return g;
}

// The label is not entered in a width list here; the caller puts it in m_actionWide or
// m_columnWide, or layoutColumns() would pass it by.
Label *FormEndPage::addText(LayoutGroup *parent, const QString &text, const QString &style)
{
    auto *label = new Label(text, parent);
    label->setStyleName(style);
    label->setWordWrap(true);
    parent->kitLayout()->addWidget(label);
    return label;
}

Button *FormEndPage::addBadge(LayoutGroup *parent, const QString &icon, const QString &labelKey,
                              const QString &style)
{
    const Model &m = Model::getInstance();
    auto *b = new Button(m.text(labelKey).toUpper(), parent);
    b->setStyleName(style);
    b->ensureInitialized();
    // Without an atlas or the named texture the badge stays a plain text button; without a theme
    // the icon takes the fixed colour.
    if (m.atlas && m.atlas->hasTexture(icon)) {
        b->setIcon(m.atlas->getTexture(icon), m.theme ? m.theme->COLOR_EDITOR_ICON : 0x003A6C);
        // Whole pixels, so the icon is drawn sharp.
        const int size = int(ICON_SIZE * m.SCALE);
        b->setIconSize(QSizeF(size, size));
    }
    b->setIconPosition(Button::IconPosition::Top);
    parent->kitLayout()->addWidget(b);
    m_actionWide.append(b);
    return b;
}

// The text keys, hasNewLeadGroup() and stacksColumns() are virtual, so this building cannot move
// into the constructor, where the overrides of the customer and phone pages would not be reached.
void FormEndPage::createForm()
{
    // A second call on a built form would create all controls again and lose the pointers to the
    // first set. disposeForm() clears `active` and so permits a new build.
    if (active)
        return;
    const Model &m = Model::getInstance();
    const double s = m.SCALE;
    const int g = m.GRID_UNIT;
    const double actionGap = 12 * s;

    // The root of the form: the controls built below all hang under it, so disposeForm() removes
    // them by deleting this one group.
    m_columns = new LayoutGroup(group());
    if (stacksColumns()) {
        auto *layout = new VerticalLayout(m_columns);
        layout->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
        layout->setGap(g);
    } else {
        auto *layout = new HorizontalLayout(m_columns);
        layout->setVerticalAlign(KitLayout::VerticalAlign::Top);
        layout->setGap(2 * g);
    }
    groupLayout()->addWidget(m_columns);

    // The status column: its headline, then (after the first update) one of the two status groups.
    col1 = addGroup(m_columns, 0.5 * g);
    m_columnWide.append(addText(col1, tr_("leadStatus").toUpper(), Theme::LABEL_TEASER_HEADLINE));

    completeGroup = addGroup(col1, actionGap);
    addBadge(completeGroup, QStringLiteral("icon_validated_128"), QStringLiteral("statusValidated"),
             Theme::BUTTON_SPECIAL);
    m_actionWide.append(addText(completeGroup, tr_("statusValidatedText"), Theme::LABEL_TEASER_TEXT));
    completeGroup->hide();

    incompleteGroup = addGroup(col1, 0.5 * g);
    addBadge(incompleteGroup, QStringLiteral("icon_warning_128"), QStringLiteral("statusIncomplete"),
             Theme::BUTTON_SPECIAL);
    incompleteText = addText(incompleteGroup, QString(), Theme::LABEL_TEASER_TEXT);
    m_actionWide.append(incompleteText.data());
    // The rule and the list directly under it.
    LayoutGroup *listBlock = addGroup(incompleteGroup, 0);
    // At least one pixel, so that a small scale cannot make the rule vanish: at SCALE 0.4 the
    // product is 0.8, which int() cuts to 0 and qMax() lifts to 1.
    const int ruleHeight = qMax(1, int(RULE_HEIGHT * s));
    auto *rule =
        new Quad(ruleHeight, ruleHeight, m.theme ? m.theme->COLOR_OVERVIEW_LIST_BORDER : 0xEFF0F3, listBlock);
    rule->setFixedHeight(ruleHeight);
    listBlock->kitLayout()->addWidget(rule);
    m_columnWide.append(rule);
    // Owned by the page and not by m_columns, so disposeForm() has to delete it separately, which
    // it does after the list that reads from it.
    m_listData = new VariantListCollection(this);
    list = new List(listBlock);
    list->setAccessibleName(tr_("statusIncomplete"));
    list->setSelectable(false);
    list->setItemRendererFactory([] { return new BottomBorderItemRenderer; });
    list->setItemRendererStyleName(Theme::ITEM_EDITOR_VALIDATION_LIST);
    // The renderer picks its texts out of the row map by key, so these two keys must be the ones
    // update() writes. A row of another renderer class is left as it is.
    list->setItemRendererInitializer([](ListItemRenderer *row) {
        if (auto *r = qobject_cast<DefaultListItemRenderer *>(row)) {
            r->setLabelField(KEY_NAME);
            r->setAccessoryLabelField(KEY_PAGE);
        }
    });
    list->setDataProvider(m_listData);
    connect(list, &List::triggered, this, &FormEndPage::rowHandler);
    listBlock->kitLayout()->addWidget(list);
    m_columnWide.append(list.data());
    m_columnWide.append(listBlock);
    incompleteGroup->hide();

    // The actions column.
    col2 = addGroup(m_columns, 0.5 * g);
    m_columnWide.append(addText(col2, tr_("actions").toUpper(), Theme::LABEL_TEASER_HEADLINE));

    uploadButtonGroup = addGroup(col2, actionGap);
    uploadButton = addBadge(uploadButtonGroup, QStringLiteral("icon_upload_128"), uploadLabelKey(),
                            Theme::BUTTON_SPECIAL);
    m_actionWide.append(addText(uploadButtonGroup, m.text(uploadTextKey()), Theme::LABEL_TEASER_TEXT));
    // Dimmed to match the button, which has no handler until an update() finds no failures.
    Kit::setAlpha(uploadButtonGroup, 0.5);

    if (hasNewLeadGroup()) {
        newGroup = addGroup(col2, actionGap);
        newButton = addBadge(newGroup, QStringLiteral("icon_plus_128"), QStringLiteral("newLead"),
                             Theme::BUTTON_SPECIAL_PADDING);
        m_actionWide.append(addText(newGroup, tr_("newLeadText"), Theme::LABEL_TEASER_TEXT));
        // Armed at once and independent of the validation, so an incomplete lead does not keep the
        // user from starting a new one.
        armNewLead(true);
    }
    // The groups span the whole column, while their badges and texts keep the narrower action
    // width and are centred within it. newGroup is null on a page without the new-lead action.
    for (LayoutGroup *w : {col1.data(), col2.data(), completeGroup.data(), incompleteGroup.data(),
                           uploadButtonGroup.data(), newGroup.data()})
        if (w)
            m_columnWide.append(w);

    layoutColumns();
    m_columns->show();
    // Comes last, because it sets `active`, from which update() concludes that the controls exist.
    BasePage::createForm();
}

// The buttons are disarmed and the width lists emptied before the controls go. Deleting m_columns
// also clears the QPointers to the controls under it. On a page that was not built the deletes
// meet null and do nothing.
void FormEndPage::disposeForm()
{
    armUpload(false);
    armNewLead(false);
    m_actionWide.clear();
    m_columnWide.clear();
    delete m_columns;
    delete m_listData;
    BasePage::disposeForm();
}

int FormEndPage::columnWidth() const
{
    const int g = Model::getInstance().GRID_UNIT;
    if (stacksColumns())
        return qMax(0, width() - 2 * g);
    // The columns no longer grow with the page here: with g = 20 each is (2000 - 40) / 2 = 980,
    // and two of them with the gap of 40 make 2000.
    if (highRes)
        return (HIGH_RES_WIDTH - 2 * g) / 2;
    // The 6 * g are the gap of 2 * g between the columns and 4 * g for the side paddings: a width
    // of 1000 with g = 20 gives (1000 - 120) / 2 = 440.
    return qMax(0, (width() - 6 * g) / 2);
}

void FormEndPage::layoutColumns()
{
    // Resize events also arrive before the form is built and after it was taken down.
    if (!m_columns)
        return;
    const int column = columnWidth();
    // The action width follows the scale but is capped at the column: at SCALE 1 it is 512, in a
    // column of 440 it is 440.
    const int action = qMin(column, int(ACTION_WIDTH * Model::getInstance().SCALE));
    for (const QPointer<QWidget> &w : std::as_const(m_columnWide))
        if (w)
            w->setFixedWidth(column);
    for (const QPointer<QWidget> &w : std::as_const(m_actionWide))
        if (w)
            w->setFixedWidth(action);
}

void FormEndPage::resizeEvent(QResizeEvent *event)
{
    BasePage::resizeEvent(event);
    layoutColumns();
}

void FormEndPage::update()
{
    // Assigning to `results` takes a copy, so the rows shown and the lookup in rowHandler() stay
    // in step even if the callback's own list changes later. Without a callback the previous
    // results are used.
    if (validateFields)
        results = validateFields();
    // Only the display needs a built form; the validation above and the signal at the end happen
    // without one too.
    if (active) {
        if (results.isEmpty()) {
            incompleteGroup->hide();
            completeGroup->show();
            Kit::setAlpha(uploadButtonGroup, 1.0);
            armUpload(true);
        } else {
            completeGroup->hide();
            incompleteGroup->show();
            incompleteText->setText(tr_("statusIncompleteText"));
            QList<QVariant> rows;
            // The rows must keep the order of `results`, since rowHandler() uses the row's index
            // to find the failure.
            for (const ValidatorResult &r : std::as_const(results))
                rows.append(QVariantMap{{KEY_NAME, r.sourceName}, {KEY_PAGE, ValidationPopup::pageText(r)}});
            m_listData->setItems(rows);
            Kit::setAlpha(uploadButtonGroup, 0.5);
            armUpload(false);
        }
        uploadButtonGroup->update();
    }
    emit validated();
}

// Can be called repeatedly with the same value: it connects only when there is no connection and
// disconnects only when there is one. Otherwise each update() of a complete lead would add a
// connection, and one tap would upload several times.
void FormEndPage::armUpload(bool armed)
{
    if (armed && !m_uploadConnection && uploadButton)
        m_uploadConnection = connect(uploadButton, &Button::triggered, this, &FormEndPage::uploadHandler);
    else if (!armed && m_uploadConnection)
        disconnect(m_uploadConnection);
}

// Works like armUpload(). In customer mode newButton is null, so arming has no effect there.
void FormEndPage::armNewLead(bool armed)
{
    if (armed && !m_newConnection && newButton)
        m_newConnection = connect(newButton, &Button::triggered, this, &FormEndPage::newLeadHandler);
    else if (!armed && m_newConnection)
        disconnect(m_newConnection);
}

void FormEndPage::rowHandler(int index)
{
    // The scroll container is a QPointer and turns null when it is destroyed; the tap is then
    // ignored, as is an index outside `results`.
    if (index < 0 || index >= results.size() || !scrollContainer)
        return;
    scrollContainer->scrollToPage(results.at(index).sourcePageIndex, 1.0);
}

void FormEndPage::uploadHandler()
{
    // Disarmed before anything else, so a second tap ahead of the posted screen change cannot
    // upload the lead twice.
    armUpload(false);
    // The lead reaches its file before it travels: a failed upload (in customer mode the lead is closed
    // then) never costs the answers. When it cannot be written the user is told and the page stays.
    if (!StorageController::getInstance().saveStatusReporting()) {
        log(QStringLiteral("FormEndPage: the lead could not be saved, it is not uploaded"));
        armUpload(true);
        return;
    }
    ServiceController::getInstance().uploadSelectedLead();
    // The step captures nothing of this page, so it can still run if the page has gone by then.
    // The service controller is the context only when there is no navigator.
    afterHandler(&ServiceController::getInstance(), [](ScreenNavigator *nav) {
        if (!nav)
            return;
        nav->clear();
        nav->show(QStringLiteral("home"));
    });
}

void FormEndPage::newLeadHandler()
{
    Model &m = Model::getInstance();
    if (m.disasterStruck) {
        // The recovery message; the button stays armed and the editor stays.
        StorageController::getInstance().showDisasterPopup();
        return;
    }
    armNewLead(false);
    // The step below may run after this page is destroyed; the QPointer then reads null and the
    // re-arming is skipped.
    QPointer<FormEndPage> self(this);
    // The lead open before the attempt. Success is judged by comparing it with currentLead
    // afterwards: the same element, or no open lead at all, means that none was created.
    const XmlElement before = m.currentLead;
    afterHandler(this, [self, before](ScreenNavigator *nav) {
        Model &m = Model::getInstance();
        StorageController::getInstance().createNewLead();
        if (m.currentLead == before || !m.hasOpenLead()) {
            // No new lead (the open one could not be written, or there is no template): the editor stays
            // on the open lead, which the failure left as it was, and the button is armed again.
            log(QStringLiteral("FormEndPage: no new lead was created, the editor stays"));
            if (self)
                self->armNewLead(true);
            return;
        }
        if (!nav)
            return;
        // Cleared first, so the new lead opens in a freshly built editor although "editor" is active.
        nav->clear();
        nav->show(QStringLiteral("editor"));
    });
}
