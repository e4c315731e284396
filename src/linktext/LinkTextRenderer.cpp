/*
 * Turns the anchors of the laid-out text into link sections with screen rectangles and reports
 * taps on them. Nothing is cached: each query measures the characters again through lineRects(). A
 * press only records where it began; the release decides whether it was a tap and, if so, looks up
 * the section under the release point and emits it.
 */
#include "linktext/LinkTextRenderer.h"

#include <QMouseEvent>

LinkTextRenderer::LinkTextRenderer(QWidget *parent) : TextRenderer(parent)
{
    setHtmlMode(true);
}

LinkTextRenderer::~LinkTextRenderer() = default;

QList<QRectF> LinkTextRenderer::lineRects(int start, int end) const
{
    QList<QRectF> out;
    QRectF line;
    for (int i = start; i < end; ++i) {
        QRectF r = characterBounds(i);
        if (r.isNull())
            continue;
        // Inflated before the merge, so the finished line rectangle carries the margin on its
        // outer edges too.
        r.adjust(-boundariesInflation, -boundariesInflation, boundariesInflation, boundariesInflation);
        if (line.isNull()) {
            // Compared with the highest top merged so far: at a line top of 40, a character at 45
            // still joins and one at 46 starts a new line.
            line = r;
        } else if (r.top() > line.top() + 5) {
            out.append(line);
            line = r;
        } else {
            line = line.united(r);
        }
    }
    if (!line.isNull())
        out.append(line);
    return out;
}

QList<HtmlSection> LinkTextRenderer::htmlSections() const
{
    // Measured from the text as laid out now, so a change of width or text moves the areas with it.
    QList<HtmlSection> out;
    int id = 0;
    for (const Anchor &a : anchors()) {
        HtmlSection s;
        s.tagName = QStringLiteral("a");
        for (const char *name : {"href", "title", "target"}) {
            const QString value = a.attributes.value(QLatin1String(name));
            if (!value.isEmpty())
                s.attributes.insert(QLatin1String(name), value);
        }
        s.textStartPos = a.start;
        s.textEndPos = a.end;
        s.ID = id++;
        s.charRects = lineRects(a.start, a.end);
        s.clickable = true;
        out.append(s);
    }
    return out;
}

bool LinkTextRenderer::sectionAt(const QPointF &point, HtmlSection *out) const
{
    for (const HtmlSection &s : htmlSections()) {
        if (!s.clickable)
            continue;
        for (const QRectF &r : s.charRects) {
            // Right and bottom edges are exclusive. Where rectangles overlap, the section that
            // comes first wins.
            if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() &&
                point.y() < r.bottom()) {
                *out = s;
                return true;
            }
        }
    }
    return false;
}

void LinkTextRenderer::mousePressEvent(QMouseEvent *event)
{
    m_touching = true;
    // Kept in global coordinates, so content that scrolls along with the finger still counts as
    // moved. Clamped at 0 because the field is unsigned.
    m_touchStartY = quint32(qMax(0.0, event->globalPosition().y()));
    // Scroll containers follow drags through an application-wide filter, so taking the press costs them
    // nothing and brings the release here.
    event->accept();
}

void LinkTextRenderer::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_touching)
        return;
    m_touching = false;
    const qreal endY = event->globalPosition().y();
    // From a start at 200, ends from 190 to 210 are taps; 211 is a drag.
    if (m_touchStartY < endY - TAP_TOLERANCE || m_touchStartY > endY + TAP_TOLERANCE)
        return;
    HtmlSection hit;
    if (sectionAt(event->position(), &hit))
        emit triggered({hit});
}
