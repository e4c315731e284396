/*
 * Turns a search record into a row of text cells and reports its height cheaply enough for a list
 * to measure many records with one hidden row. applyTexts() stores the texts in the cells, and
 * only a visible row hands them on to its labels through showTexts(); showEvent() catches up when
 * a hidden row appears. cellWidths() serves both heightForWidth() and layoutCells(), so measuring
 * and placing use the same columns.
 */
#include "components/renderer/DBSearchRenderer.h"

#include "Model.h"
#include "Theme.h"
#include "controller/DBSearchLogic.h"
#include "kit/Label.h"
#include "kit/Quad.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

DBSearchRenderer::DBSearchRenderer(QWidget *parent) : DBSearchRenderer(3, parent) {}

DBSearchRenderer::DBSearchRenderer(int cells, QWidget *parent) : ListItemRenderer(parent)
{
    // The number of cells is fixed here, but their labels stay null until initialize(), so code
    // that can run earlier has to check for them.
    m_cells.resize(cells);
}

QString DBSearchRenderer::styleLookupKey() const
{
    return Theme::KEY_DB_SEARCH_RENDERER;
}

QString DBSearchRenderer::cellText(const QVariant &record, const QString &col)
{
    return DBSearchLogic::rowValue(record, col).value_or(QString());
}

void DBSearchRenderer::initialize()
{
    ListItemRenderer::initialize();
    for (Cell &cell : m_cells) {
        cell.label = new Label(this);
        cell.label->setStyleName(Theme::LABEL_RENDERER_SEARCH_3);
        cell.label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_borderBottom = new Quad(this);
    const Model &m = Model::getInstance();
    m_borderBottom->setColor(m.theme ? m.theme->COLOR_OVERVIEW_LIST_BORDER : 0xD9D9D9);
    m_borderBottom->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Fields and data may have been set before the labels existed.
    applyTexts();
}

void DBSearchRenderer::styleChanged()
{
    // -1 means not measured yet; a new style may bring another font and so another line height.
    m_lineHeight = -1;
    // The theme hands the backgrounds over as properties by name.
    const QVariant normal = property("backgroundSkin");
    // A property that was never set is invalid and does not convert, so the present skin stays.
    if (normal.canConvert<Skin>())
        setBackgroundSkin(normal.value<Skin>());
    const QVariant selected = property("selectedBackgroundSkin");
    if (selected.canConvert<Skin>())
        setSelectedBackgroundSkin(selected.value<Skin>());
    ListItemRenderer::styleChanged();
}

void DBSearchRenderer::setLabelField(int i, const QString &field)
{
    if (i < 0 || i >= m_cells.size() || m_cells[i].field == field)
        return;
    m_cells[i].field = field;
    applyTexts();
}

void DBSearchRenderer::setLabelWidth(int i, qreal share)
{
    if (i < 0 || i >= m_cells.size() || m_cells[i].width == share)
        return;
    m_cells[i].width = share;
    layoutCells();
}

void DBSearchRenderer::setPadding(qreal padding)
{
    if (m_padding == padding)
        return;
    m_padding = padding;
    // The padding counts towards the row height, so the size has to be asked for again.
    updateGeometry();
    layoutCells();
}

void DBSearchRenderer::setGap(qreal gap)
{
    if (m_gap == gap)
        return;
    m_gap = gap;
    layoutCells();
}

void DBSearchRenderer::setBackgroundSkin(const Skin &skin)
{
    m_backgroundSkin = skin;
    update();
}

void DBSearchRenderer::setSelectedBackgroundSkin(const Skin &skin)
{
    m_selectedBackgroundSkin = skin;
    update();
}

Skin DBSearchRenderer::currentBackgroundSkin() const
{
    return isSelected() ? m_selectedBackgroundSkin : m_backgroundSkin;
}

void DBSearchRenderer::dataChanged()
{
    applyTexts();
    ListItemRenderer::dataChanged();
}

void DBSearchRenderer::selectionChanged()
{
    ListItemRenderer::selectionChanged();
}

void DBSearchRenderer::applyTexts()
{
    for (Cell &cell : m_cells)
        cell.text = data().isValid() ? cellText(data(), cell.field) : QString();
    // The list measures every record with one hidden row: it needs the texts, not the labels.
    if (isVisible())
        showTexts();
    updateGeometry();
}

void DBSearchRenderer::showTexts()
{
    QStringList texts;
    for (Cell &cell : m_cells) {
        if (cell.label)
            cell.label->setText(cell.text);
        if (!cell.text.isEmpty())
            texts << cell.text;
    }
    setAccessibleName(texts.join(QStringLiteral(", ")));
    layoutCells();
}

QList<int> DBSearchRenderer::cellWidths(int rowWidth) const
{
    const int n = int(m_cells.size());
    // Paddings and gaps come off before the shares are applied. With 3 cells, a width of 400,
    // padding 10 and gap 5, 400 - 20 - 10 = 370 is left, and a share of 0.25 gives 92.5, rounded
    // down to 92. A row too narrow for its paddings gets widths of 0, not negative ones.
    const qreal available = rowWidth - 2 * m_padding - (n - 1) * m_gap;
    QList<int> out;
    for (const Cell &cell : m_cells)
        out << qMax(0, int(std::floor(available * cell.width)));
    return out;
}

int DBSearchRenderer::heightForWidth(int width) const
{
    // Measured by the first cell with a text, or by the last cell when all are empty.
    const QList<int> widths = cellWidths(width);
    int measured = -1;
    // The label measures the text it holds; a hidden row's labels may still hold an earlier record's.
    auto measure = [&](int i) {
        Label *label = m_cells.at(i).label;
        if (label->text() != m_cells.at(i).text)
            label->setText(m_cells.at(i).text);
        return label->heightForWidth(qMax(1, widths.at(i)));
    };
    for (int i = 0; i < m_cells.size(); ++i) {
        const Label *label = m_cells.at(i).label;
        if (!label || m_cells.at(i).text.isEmpty())
            continue;
        // A cell shows one line: its height is the line's whatever the text, so the list's measuring of
        // every row costs one text layout, not one per row.
        if (!label->wordWrap()) {
            // The first text measured sets the height for all later records, until styleChanged()
            // resets it.
            if (m_lineHeight < 0)
                m_lineHeight = measure(i);
            measured = m_lineHeight;
        } else {
            measured = measure(i);
        }
        break;
    }
    // Reached when no cell has a text. Before initialize() there is no label to measure either,
    // and the row is just its padding.
    if (measured < 0)
        measured = !m_cells.isEmpty() && m_cells.last().label ? measure(int(m_cells.size()) - 1) : 0;
    return measured + int(std::round(2 * m_padding));
}

QSize DBSearchRenderer::sizeHint() const
{
    // A row that has no width yet is measured as if it were 400 wide.
    const int w = width() > 0 ? width() : 400;
    return QSize(w, heightForWidth(w));
}

void DBSearchRenderer::layoutCells()
{
    // The list's measuring row is never shown: it needs texts, not places.
    if (m_cells.isEmpty() || !m_cells.first().label || !isVisible())
        return;
    const QList<int> widths = cellWidths(width());
    const int h = height();
    // The position stays fractional and is rounded only when a label is placed, so the rounding
    // errors of a fractional gap don't add up from cell to cell.
    qreal x = m_padding;
    for (int i = 0; i < m_cells.size(); ++i) {
        Label *label = m_cells[i].label;
        const int lh = label->heightForWidth(qMax(1, widths.at(i)));
        label->setGeometry(int(std::round(x)), int(std::round(m_padding)), widths.at(i), lh);
        x += widths.at(i) + m_gap;
    }
    m_borderBottom->setGeometry(0, qMax(0, h - 1), width(), 1);
    // The line shares its pixel row with any cell that reaches the bottom, so it has to lie on
    // top.
    m_borderBottom->raise();
}

void DBSearchRenderer::showEvent(QShowEvent *e)
{
    ListItemRenderer::showEvent(e);
    // The row counts as visible by now, so layoutCells() no longer returns early and the texts
    // stored while it was hidden reach the labels.
    showTexts();
}

void DBSearchRenderer::resizeEvent(QResizeEvent *e)
{
    ListItemRenderer::resizeEvent(e);
    layoutCells();
}

void DBSearchRenderer::paintEvent(QPaintEvent *)
{
    const Skin skin = currentBackgroundSkin();
    if (skin.isNone())
        return;
    QPainter p(this);
    Kit::drawSkin(p, QRectF(0, 0, width(), height()), skin, Kit::effectiveAlpha(this));
}
