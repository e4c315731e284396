#pragma once

#include "kit/TextRenderer.h"
#include "linktext/HtmlSection.h"

// The renderer of text blocks whose HTML holds links: it finds the link sections, works out the rectangles of
// their characters at the current width, and reports a tap on a link with `triggered` (one link per tap). It
// never acts on a link itself.
class LinkTextRenderer : public TextRenderer
{
    Q_OBJECT
public:
    explicit LinkTextRenderer(QWidget *parent = nullptr);
    ~LinkTextRenderer() override;

    // The link sections of the current text at the current width, in the order of their start tags.
    QList<HtmlSection> htmlSections() const;
    // Pixels added on every side of each character's bounds before they are merged into line rectangles.
    int boundariesInflation = 0;
    // A touch that ends more than this many pixels above or below where it began is a drag, not a tap.
    static constexpr int TAP_TOLERANCE = 10;

    // The first clickable section with a rectangle that holds `point` (renderer coordinates); false for none.
    bool sectionAt(const QPointF &point, HtmlSection *out) const;

signals:
    void triggered(const QList<HtmlSection> &sections);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Rectangles of the characters [start, end), one per line; a character whose top lies more than 5 px
    // below the current line's top starts a new line.
    QList<QRectF> lineRects(int start, int end) const;

    quint32 m_touchStartY = 0;
    bool m_touching = false;
};
