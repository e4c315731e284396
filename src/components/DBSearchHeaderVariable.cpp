/*
 * Builds one caption per column element and spreads them over the width by each column's own
 * fraction. The children are created once in initialize(); until then relayout() returns at once
 * and the height is only the paddings. Later changes of padding, gap or size run relayout() again,
 * which places captions, background and bottom line together.
 */
#include "components/DBSearchHeaderVariable.h"

#include "Model.h"
#include "Theme.h"
#include "kit/Label.h"
#include "kit/Quad.h"

#include <cmath>

namespace {

qreal share(pugi::xml_node column)
{
    bool ok = false;
    const double v = Xml::childText(column, "col_width").trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

DBSearchHeaderVariable::DBSearchHeaderVariable(const XmlElement &data, QWidget *parent)
    : KitWidget(parent), m_data(data)
{
}

void DBSearchHeaderVariable::initialize()
{
    KitWidget::initialize();
    const Model &m = Model::getInstance();
    m_background = new Quad(this);
    m_background->setColor(m.theme ? m.theme->COLOR_OVERVIEW_LIST_ITEM_BG : 0xFFFFFF);
    for (pugi::xml_node column : m_data.node().children("column")) {
        auto *label = new Label(Xml::nameText(column, m.lang), this);
        label->setStyleName(Theme::LABEL_RENDERER_SEARCH_3_HEADER);
        m_labels.append({label, column});
    }
    m_borderBottom = new Quad(this);
    m_borderBottom->setColor(m.theme ? m.theme->COLOR_OVERVIEW_LIST_BORDER : 0xD9D9D9);
    setAccessibleName(QStringLiteral("column header"));
    relayout();
}

void DBSearchHeaderVariable::setPaddingLeft(qreal v)
{
    m_paddingLeft = v;
    updateGeometry();
    relayout();
}

void DBSearchHeaderVariable::setPaddingTop(qreal v)
{
    m_paddingTop = v;
    updateGeometry();
    relayout();
}

void DBSearchHeaderVariable::setGap(qreal v)
{
    // The gap only divides the width between captions and does not enter the size hint, so no
    // updateGeometry() is needed.
    m_gap = v;
    relayout();
}

int DBSearchHeaderVariable::heightForWidth(int width) const
{
    // Measured by the first caption, empty or not; a list view without columns has only its paddings.
    const int first = m_labels.isEmpty() ? 0 : m_labels.first().first->heightForWidth(qMax(1, width));
    return first + int(std::round(2 * m_paddingTop));
}

QSize DBSearchHeaderVariable::sizeHint() const
{
    const int w = width() > 0 ? width() : 400;
    return QSize(w, heightForWidth(w));
}

void DBSearchHeaderVariable::relayout()
{
    if (!m_background)
        return;
    const int c = int(m_labels.size());
    // Paddings and gaps come off before the fractions apply: width 1000, padding 20, gap 10 and
    // three columns leave 940, so a fraction of 0.5 gives 470.
    const qreal available = width() - 2 * m_paddingLeft - (c - 1) * m_gap;
    qreal x = m_paddingLeft;
    int h = int(std::round(2 * m_paddingTop));
    for (int i = 0; i < c; ++i) {
        Label *label = m_labels.at(i).first;
        // Rounding down keeps fractions that add up to 1 from running past the right padding; a
        // negative fraction ends as width 0.
        const int w = qMax(0, int(std::floor(available * share(m_labels.at(i).second))));
        const int lh = label->heightForWidth(qMax(1, w));
        if (i == 0)
            h += lh;
        label->setGeometry(int(std::round(x)), int(std::round(m_paddingTop)), w, lh);
        // x stays fractional and is rounded only when a caption is placed, so the rounding of
        // fractional gaps does not add up.
        x += w + m_gap;
    }
    m_background->setGeometry(0, 0, width(), h);
    m_background->lower();
    // The line covers the last pixel row of the band, not the one after it, and is raised so that
    // the background cannot hide it.
    m_borderBottom->setGeometry(0, qMax(0, h - 1), width(), 1);
    m_borderBottom->raise();
}

void DBSearchHeaderVariable::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    relayout();
}
