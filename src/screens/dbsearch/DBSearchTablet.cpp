/*
 * Puts criteria, results and details side by side in one container that is a quarter wider than
 * the screen, so a sideways move swaps the criteria for the details. A search dims and disables
 * the list until showOutcome either fills it or shows a message over it. Choosing a row fills the
 * detail labels and slides the container left; back undoes both and clears the selection. m_slide
 * holds the position from 0 to 1, and m_detailView tells which end is wanted. layoutPanes places
 * everything by hand and needs all widgets built first.
 */
#include "screens/dbsearch/DBSearchTablet.h"

#include <QTimer>

#include "Model.h"
#include "Theme.h"
#include "components/DBSearchHeaderVariable.h"
#include "components/FieldLabel.h"
#include "components/LoadingAnimation.h"
#include "components/fields/search/DBSearchField.h"
#include "kit/Button.h"
#include "kit/Header.h"
#include "kit/KitWidget.h"
#include "kit/Label.h"
#include "kit/LayoutGroup.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/Quad.h"
#include "kit/ScrollContainer.h"
#include "kit/Tween.h"
#include "kit/VerticalLayout.h"

#include <QResizeEvent>

#include <cmath>

namespace {

// Installs the layout on the new group, as layoutOf expects; children are stretched to the group's
// width.
LayoutGroup *verticalGroup(QWidget *parent, qreal gap, qreal padding = 0)
{
    auto *g = new LayoutGroup(parent);
    auto *layout = new VerticalLayout(g);
    layout->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
    layout->setGap(gap);
    layout->setPadding(padding);
    return g;
}

KitLayout *layoutOf(QWidget *w)
{
    // Unchecked cast, meant for groups made by verticalGroup.
    return static_cast<KitLayout *>(w->layout());
}

} // namespace

DBSearchTablet::DBSearchTablet(QWidget *parent) : DBSearchBase(parent) {}

DBSearchTablet::~DBSearchTablet() = default;

QList<FieldLabel *> DBSearchTablet::detailLabels() const
{
    // Empty until a first row is chosen, since fillDetails creates the labels.
    return m_detailLabels;
}

void DBSearchTablet::initialize()
{
    DBSearchBase::initialize();
    const Model &m = Model::getInstance();
    const qreal s = m.SCALE;
    setAccessibleName(title(data));
    listenToDatabase();

    m_header = new Header(this);
    m_header->setTitle(title(data));
    m_header->setAccessibleName(title(data));
    m_close =
        headerButton(QStringLiteral("close"), Theme::BUTTON_HEADER_BACK, "icon_close_64", false, false, this);
    m_back = headerButton(QStringLiteral("back"), Theme::BUTTON_HEADER_BACK, "icon_arrow_left_64", false,
                          false, this);
    m_apply =
        headerButton(QStringLiteral("apply"), Theme::BUTTON_HEADER, "icon_arrow_right_64", true, false, this);
    // These two belong to the detail view; rowChosen puts them into the header and shows them.
    m_back->hide();
    m_apply->hide();
    m_header->setLeftItems({m_close});
    connect(m_close, &Button::triggered, this, [] { showEditor(); });
    connect(m_back, &Button::triggered, this, &DBSearchTablet::back);
    connect(m_apply, &Button::triggered, this, &DBSearchTablet::apply);

    m_container = new KitWidget(this);

    // Criteria pane.
    m_criteriaPane = new ScrollContainer(m_container);
    m_criteriaPane->setPadding(int(32 * s));
    m_criteriaPane->setAccessibleName(m.text(QStringLiteral("search")));
    m_criteriaContent = verticalGroup(m_criteriaPane, 48 * s);
    m_criteriaGroup = verticalGroup(m_criteriaContent, 32 * s);
    layoutOf(m_criteriaContent)->addWidget(m_criteriaGroup);
    m_criteriaPane->setContent(m_criteriaContent);
    // The inputs are built right away, without waiting for a transition as the phone's start
    // screen does.
    buildCriteria(m_criteriaGroup, layoutOf(m_criteriaGroup), m_criteriaContent, layoutOf(m_criteriaContent));
    // The inputs are styled when the screen first shows and only then know their height: the criteria are
    // measured again once that has happened.
    QTimer::singleShot(0, this, [this] {
        for (DBSearchField *f : searchFields)
            f->updateGeometry();
    });

    // Results pane.
    m_results = new KitWidget(m_container);
    m_results->setAccessibleName(m.text(QStringLiteral("dbSearchResults")));
    // child() returns the first match, so with several list nodes the column titles follow the
    // first.
    const pugi::xml_node firstList = db().child("view").child("list");
    m_columnHeader = new DBSearchHeaderVariable(data.sub(firstList), m_results);
    m_columnHeader->setGap(32 * s);
    m_columnHeader->setPaddingLeft(32 * s);
    m_columnHeader->setPaddingTop(16 * s);
    m_list = new List(m_results);
    setUpResultList(m_list, db());
    m_rows = new VariantListCollection(this);
    // The collection starts empty and stays connected; later searches only replace its items.
    m_list->setDataProvider(m_rows);
    connect(m_list, &List::changed, this, &DBSearchTablet::rowChosen);
    // Dimmed and disabled until rows arrive, the same state that showLoading and showMessage
    // return to.
    Kit::setAlpha(m_results, 0.1);
    m_list->setEnabled(false);

    // Without a theme a fixed colour stands in.
    const quint32 borderColor = m.theme ? m.theme->COLOR_OVERVIEW_LIST_BORDER : 0xD9D9D9;
    m_border1 = new Quad(m_container);
    m_border1->setColor(borderColor);
    m_border2 = new Quad(m_container);
    m_border2->setColor(borderColor);

    m_message = new Label(m.text(QStringLiteral("dbSearchStart")), m_container);
    m_message->setStyleName(Theme::LABEL_POPUP_TEXT);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setAccessibleName(QStringLiteral("search message"));
    m_messageShown = true;

    m_spinner = new LoadingAnimation(m_container);
    Kit::setAlpha(m_spinner, 0);
    m_spinner->hide();

    // Detail pane, beyond the right edge until the panes slide.
    m_detailPane = new KitWidget(m_container);
    m_detailPane->setAccessibleName(QStringLiteral("Details:"));
    m_detailHeading = new Label(QStringLiteral("Details:"), m_detailPane);
    m_detailHeading->setStyleName(Theme::LABEL_RENDERER_SEARCH_3_HEADER);
    m_detailScroll = new ScrollContainer(m_detailPane);
    m_detailScroll->setPaddings(0, 0, int(32 * s), 0);
    m_detailValues = verticalGroup(m_detailScroll, 32 * s);
    m_detailScroll->setContent(m_detailValues);

    // Comes last because it uses every widget created above.
    layoutPanes();
}

int DBSearchTablet::containerX() const
{
    // With a width of 1200 the container sits at 0 for slide 0, at -150 for 0.5 and at -300 for 1.
    return int(std::round(-m_slide * width() * 0.25));
}

void DBSearchTablet::layoutPanes()
{
    // A resize ahead of initialize finds no widgets to place.
    if (!m_header)
        return;
    const Model &m = Model::getInstance();
    const qreal s = m.SCALE;
    const int w = width();
    const int h = height();
    const int headerH = m_header->sizeHint().height();
    m_header->setGeometry(0, 0, w, headerH);
    const int paneH = qMax(0, h - headerH);
    const int quarter = int(std::round(w * 0.25));
    // For a width of 1200 the container is 1500 wide: criteria from 0 to 300, results to 1200,
    // details to 1500. Moved to -300, it shows the results from 0 to 900 and the details beside
    // them. Using containerX here keeps the current slide position through a resize.
    m_container->setGeometry(containerX(), headerH, w + quarter, paneH);
    m_criteriaPane->setGeometry(0, 0, quarter, paneH);
    // The results take the rest of the width instead of a rounded three quarters, so the panes
    // meet exactly: 1001 splits into 250 and 751.
    m_results->setGeometry(quarter, 0, w - quarter, paneH);
    const int colH = m_columnHeader->heightForWidth(w - quarter);
    m_columnHeader->setGeometry(0, 0, w - quarter, colH);
    m_list->setGeometry(0, colH, w - quarter, qMax(0, paneH - colH));
    m_list->setMaxHeight(qMax(0, paneH - colH));
    // At least one pixel, so the borders do not vanish at small scales: 2 * 0.2 would round to 0.
    const int bw = qMax(1, int(std::round(2 * s)));
    m_border1->setGeometry(quarter - 1, 0, bw, paneH);
    m_border2->setGeometry(w, 0, bw, paneH);
    // At width 1200 and scale 1 this gives 836, which centred in the 900 of the results leaves 32
    // on each side. The lower bound keeps the width positive on very narrow screens.
    const int msgW = qMax(1, int(std::round(w * 0.75 - 64 * s)));
    const int msgH = m_message->heightForWidth(msgW);
    m_message->setGeometry(quarter + (w - quarter - msgW) / 2, (paneH - msgH) / 2, msgW, msgH);
    // Centred on the results pane, not on the screen: 300 + 450 = 750 at width 1200.
    m_spinner->setOrigin(QPointF(quarter + (w - quarter) / 2.0, paneH / 2.0));
    m_detailPane->setGeometry(w, 0, quarter, paneH);
    const int pad = int(std::round(32 * s));
    const int top = int(std::round(16 * s));
    const int innerW = qMax(1, quarter - 2 * pad);
    const int headingH = m_detailHeading->heightForWidth(innerW);
    m_detailHeading->setGeometry(pad, top, innerW, headingH);
    const int scrollTop = top + headingH + int(std::round(32 * s));
    // Leaves room for the height of the apply button and a margin, but never reaches past the
    // pane. With a pane of 700, a button of 60 and scale 1 this is 576. A heading of 30 puts the
    // top at 78 and leaves 622, so 576 holds; a heading of 120 leaves only 532, which then wins.
    const int scrollH = qMax(0, paneH - m_apply->sizeHint().height() - int(std::round(64 * s)));
    m_detailScroll->setGeometry(pad, scrollTop, innerW, qMin(scrollH, qMax(0, paneH - scrollTop)));
}

void DBSearchTablet::resizeEvent(QResizeEvent *e)
{
    DBSearchBase::resizeEvent(e);
    layoutPanes();
}

void DBSearchTablet::showMessage(const QString &text)
{
    if (text == m_message->text()) {
        // The same message again blinks, also while it is faded out.
        m_message->show();
        Kit::setAlpha(m_message, 0);
        // The label may be deleted between the steps of the blink, so each callback checks it.
        QPointer<Label> label = m_message;
        Tween::fade(m_message, 1, 0.2, [label] {
            if (label)
                Tween::fade(label, 0, 0.2, [label] {
                    if (label)
                        Tween::fade(label, 1, 0.2);
                });
        });
    } else {
        m_message->setText(text);
        m_message->show();
        Kit::setAlpha(m_message, 0);
        Tween::fade(m_message, 1, 0.5);
        // The message is centred by its height, which changes with the text.
        layoutPanes();
    }
    m_messageShown = true;
    if (Kit::alpha(m_results) != 0.1)
        Tween::fade(m_results, 0.1, 0.5);
    // Rows of an earlier search may still be in the dimmed list and must not be chosen.
    m_list->setEnabled(false);
    Tween::fade(m_spinner, 0, 0.5);
}

void DBSearchTablet::showLoading()
{
    m_spinner->show();
    // The detail pane was created later and would otherwise lie above the spinner.
    m_spinner->raise();
    Tween::fade(m_spinner, 1, 0.5);
    if (Kit::alpha(m_results) != 0.1)
        Tween::fade(m_results, 0.1, 0.5);
    m_list->setEnabled(false);
    // Only the alpha changes and the text stays, so an answer with the same message takes the
    // blinking path in showMessage.
    Tween::fade(m_message, 0, 0.5);
}

void DBSearchTablet::showList(const QVariantList &rows)
{
    m_rows->setItems(rows);
    Tween::fade(m_results, 1, 0.5);
    // Undoes the lock set by showLoading or showMessage; without it the new rows could not be
    // chosen.
    m_list->setEnabled(true);
    Tween::fade(m_message, 0, 0.5);
    Tween::fade(m_spinner, 0, 0.5);
    m_messageShown = false;
}

void DBSearchTablet::showOutcome(const DBSearchLogic::Outcome &outcome)
{
    if (outcome.kind == DBSearchLogic::Outcome::Kind::List) {
        showList(outcome.rows);
        return;
    }
    // Old rows stay in the dimmed list unless the outcome asks for them to go.
    if (outcome.clearList)
        m_rows->setItems({});
    showMessage(outcome.message);
}

void DBSearchTablet::rowChosen()
{
    // back() sets the selection to -1; should that signal a change, this check keeps the details
    // from opening again.
    const int index = m_list->selectedIndex();
    if (index < 0)
        return;
    m_chosenRow = m_list->selectedItem();
    // Only the first choice slides the panes and changes the header. With the details already
    // open, another row just refills the labels.
    if (!m_detailView) {
        m_detailView = true;
        QPointer<DBSearchTablet> self = this;
        Tween::tween(this, m_slide, 1.0, 0.2, [self](const QVariant &v) {
            if (!self)
                return;
            // m_slide is updated before the move, so a layout in the middle of the slide computes
            // the same position. The QPointer covers a screen deleted while the tween still runs.
            self->m_slide = v.toReal();
            self->m_container->move(self->containerX(), self->m_container->y());
        });
        m_header->setLeftItems({m_back});
        m_header->setRightItems({m_apply});
        m_back->show();
        m_apply->show();
    }
    fillDetails(m_chosenRow);
}

// Labels are created for the first row and reused for later ones, found by the column key in their
// object name. A column listed twice shares one label.
void DBSearchTablet::fillDetails(const QVariant &row)
{
    const Model &m = Model::getInstance();
    for (pugi::xml_node column : db().child("view").child("detail").children("column")) {
        const QString col = Xml::childText(column, "col");
        FieldLabel *label = nullptr;
        for (FieldLabel *l : std::as_const(m_detailLabels)) {
            if (l->objectName() == col)
                label = l;
        }
        if (!label) {
            label = new FieldLabel(Theme::FIELD_LABEL_VALUE_SMALL, m_detailValues);
            label->setObjectName(col);
            label->setFieldName(Xml::nameText(column, m.lang).toUpper());
            label->setAccessibleName(Xml::nameText(column, m.lang));
            label->ensureInitialized();
            // A fresh label already holds "", so an empty first value would not show as empty.
            label->setFieldValue(QString());
            layoutOf(m_detailValues)->addWidget(label);
            m_detailLabels.append(label);
        }
        // A missing value is written as a null string, so the previous row's text does not stay in
        // a reused label.
        const std::optional<QString> value = DBSearchLogic::rowValue(row, col);
        label->setFieldValue(value ? *value : QString());
    }
    // New values can change the height of the labels, so the group is measured again before the
    // panes are placed.
    m_detailValues->updateGeometry();
    layoutPanes();
}

void DBSearchTablet::back()
{
    if (!m_detailView)
        return;
    // Cleared before the selection below, so that the next chosen row slides the details in again.
    m_detailView = false;
    QPointer<DBSearchTablet> self = this;
    // Runs from the current m_slide, so the panes move on from where they are.
    Tween::tween(this, m_slide, 0.0, 0.2, [self](const QVariant &v) {
        if (!self)
            return;
        self->m_slide = v.toReal();
        self->m_container->move(self->containerX(), self->m_container->y());
    });
    // The close button returns to the left, and the empty right side takes apply out of the
    // header.
    m_header->setLeftItems({m_close});
    m_header->setRightItems({});
    m_close->show();
    m_chosenRow = QVariant();
    // With the selection cleared, choosing the same row again counts as a change and can reopen
    // its details.
    m_list->setSelectedIndex(-1);
}

void DBSearchTablet::apply()
{
    // Outside the detail view m_chosenRow holds no row, so there is nothing to write.
    if (!m_detailView)
        return;
    applyRow(data, m_chosenRow);
}
