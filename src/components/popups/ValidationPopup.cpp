/*
 * Builds a card with a scaled list of failures between two thin lines and turns taps on it into
 * the two callbacks handed to the constructor. build() fills the list from m_errors in the same
 * order, so the index of a tapped row is also the index of its failure. All three handlers call
 * close(); the two that also run a callback do nothing once the popup is closed.
 */
#include "components/popups/ValidationPopup.h"

#include "Model.h"
#include "Theme.h"
#include "components/renderer/BottomBorderItemRenderer.h"
#include "kit/Button.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/Quad.h"

#include <QVariantMap>

namespace {
constexpr double RULE_HEIGHT = 2;
const QString KEY_NAME = QStringLiteral("name");
const QString KEY_PAGE = QStringLiteral("page");
} // namespace

ValidationPopup::ValidationPopup(const QString &newScreen, ShowScreen showScreen,
                                 const QList<ValidatorResult> &errors, GotoPage gotoPage, QWidget *parent)
    : PromptCard(parent), m_newScreen(newScreen), m_showScreen(std::move(showScreen)), m_errors(errors),
      m_gotoPage(std::move(gotoPage))
{
}

QString ValidationPopup::pageText(const ValidatorResult &error)
{
    return Model::getInstance().text(QStringLiteral("page")) + QStringLiteral(": ") + error.sourcePageName;
}

void ValidationPopup::build()
{
    const Model &m = Model::getInstance();
    const double s = scale();
    setAccessibleName(m.text(QStringLiteral("statusIncompleteHL")));
    addTextGroup(m.text(QStringLiteral("statusIncompleteHL")),
                 m.text(QStringLiteral("statusIncompleteText")));

    const quint32 ruleColor = m.theme ? m.theme->COLOR_OVERVIEW_LIST_BORDER : 0xEFF0F3;
    m_ruleTop = new Quad(RULE_HEIGHT * s, RULE_HEIGHT * s, ruleColor, this);
    // At least one pixel: at a scale of 0.4 the height would be 0.8, which int() cuts to 0 and the
    // line would vanish.
    m_ruleTop->setMinimumHeight(qMax(1, int(RULE_HEIGHT * s)));
    addRow(m_ruleTop);

    m_data = new VariantListCollection(this);
    QList<QVariant> rows;
    for (const ValidatorResult &e : std::as_const(m_errors))
        rows.append(QVariantMap{{KEY_NAME, e.sourceName}, {KEY_PAGE, pageText(e)}});
    m_data->setItems(rows);

    m_list = new List(this);
    m_list->setAccessibleName(m.text(QStringLiteral("statusIncompleteHL")));
    m_list->setSelectable(false);
    m_list->setItemRendererFactory([] { return new BottomBorderItemRenderer; });
    m_list->setItemRendererStyleName(Theme::ITEM_EDITOR_VALIDATION_LIST);
    m_list->setItemRendererInitializer([](ListItemRenderer *row) {
        // The initializer is handed the base row type, but the label fields belong to
        // DefaultListItemRenderer. The keys must be the ones used in the row maps above.
        if (auto *r = qobject_cast<DefaultListItemRenderer *>(row)) {
            r->setLabelField(KEY_NAME);
            r->setAccessoryLabelField(KEY_PAGE);
        }
    });
    const double maxHeight = m.isPhone ? MAX_LIST_HEIGHT_PHONE : MAX_LIST_HEIGHT_TABLET;
    // The limit is in design units: on a phone at scale 0.5 it is 440 * 0.5 = 220 pixels.
    m_list->setMaxHeight(int(maxHeight * s));
    m_list->setDataProvider(m_data);
    connect(m_list, &List::triggered, this, &ValidationPopup::rowHandler);
    addRow(m_list, 0);

    m_ruleBottom = new Quad(RULE_HEIGHT * s, RULE_HEIGHT * s, ruleColor, this);
    m_ruleBottom->setMinimumHeight(qMax(1, int(RULE_HEIGHT * s)));
    addRow(m_ruleBottom, 0);

    m_ok = addButton(m.text(QStringLiteral("ok")));
    m_later = addButton(m.text(QStringLiteral("later")));
    connect(m_ok, &Button::triggered, this, &ValidationPopup::okHandler);
    connect(m_later, &Button::triggered, this, &ValidationPopup::laterHandler);
}

void ValidationPopup::okHandler()
{
    close();
}

void ValidationPopup::laterHandler()
{
    if (isClosed())
        return;
    // Copied first because close() disposes the popup, and the callback must not depend on its
    // members after that.
    const auto show = m_showScreen;
    const QString screen = m_newScreen;
    close();
    if (show)
        show(screen);
}

void ValidationPopup::rowHandler(int index)
{
    if (isClosed() || index < 0 || index >= m_errors.size())
        return;
    // Unlike in laterHandler, the callback runs before close(), so the page changes while the
    // popup is still open.
    const auto jump = m_gotoPage;
    const int page = m_errors.at(index).sourcePageIndex;
    if (jump)
        jump(page);
    close();
}
