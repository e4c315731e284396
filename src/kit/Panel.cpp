/*
 * Stacks a title bar and one content widget over a painted background, without a QLayout. Setters
 * that affect geometry call relayout() to place the children now and updateGeometry() so that the
 * parent asks for the size again. The same height helpers serve both the size hint and the
 * placement, which keeps the two in step.
 */
#include "kit/Panel.h"

#include "kit/Header.h"

#include <QPainter>

Panel::Panel(QWidget *parent) : KitBase<QWidget>(parent)
{
    // Fallback look until a styling sets its own.
    m_background = Skin::color(0xFFFFFF);
}

Header *Panel::header()
{
    if (!m_header) {
        m_header = new Header(this);
        m_header->setStyleName(m_headerStyleName);
        // Follows the current setting, since setHasHeader() may have been called before the title
        // bar existed.
        m_header->setVisible(m_hasHeader);
        relayout();
        updateGeometry();
    }
    return m_header;
}

void Panel::setHasHeader(bool has)
{
    if (has == m_hasHeader)
        return;
    m_hasHeader = has;
    if (m_header)
        m_header->setVisible(has);
    relayout();
    updateGeometry();
}

void Panel::setHeaderStyleName(const QString &name)
{
    m_headerStyleName = name;
    if (m_header)
        m_header->setStyleName(name);
}

QString Panel::title() const
{
    // Reads without building the title bar, unlike setTitle(), which creates it on demand.
    return m_header ? m_header->title() : QString();
}

void Panel::setTitle(const QString &title)
{
    header()->setTitle(title);
}

void Panel::setContent(QWidget *content)
{
    if (content == m_content)
        return;
    // Deleted at once, so pointers to the old content are invalid after this call; takeContent()
    // is the way to keep it.
    if (m_content)
        delete m_content.data();
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        m_content->show();
    }
    relayout();
    updateGeometry();
}

// The caller owns the returned widget, which is null if there was no content.
QWidget *Panel::takeContent()
{
    QWidget *c = m_content;
    m_content = nullptr;
    if (c) {
        c->hide();
        c->setParent(nullptr);
    }
    relayout();
    updateGeometry();
    return c;
}

void Panel::setContentFillsHeight(bool fill)
{
    m_fillHeight = fill;
    relayout();
    updateGeometry();
}

void Panel::setBackgroundSkin(const Skin &skin)
{
    m_background = skin;
    update();
}

void Panel::setPaddings(int top, int right, int bottom, int left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    relayout();
    updateGeometry();
}

int Panel::headerHeight(int w) const
{
    if (!m_header || !m_hasHeader)
        return 0;
    return m_header->hasHeightForWidth() ? m_header->heightForWidth(w) : m_header->sizeHint().height();
}

int Panel::preferredHeight(int w) const
{
    // The content is measured at its inner width: with w 300 and paddings of 10 all round it is
    // asked for 280, and a title bar of 88 and content of 200 add up to 308.
    return headerHeight(w) + m_padTop + contentHeightFor(qMax(0, w - m_padLeft - m_padRight)) + m_padBottom;
}

int Panel::contentHeightFor(int w) const
{
    if (!m_content)
        return 0;
    // A negative height means no answer yet, so the size hint and then the minimum height are
    // tried in turn.
    int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : -1;
    if (h < 0)
        h = m_content->sizeHint().height();
    if (h < 0)
        h = m_content->minimumHeight(); // no hint: as small as it allows
    return qBound(m_content->minimumHeight(), h, m_content->maximumHeight());
}

void Panel::relayout()
{
    // Placing a child can lead back here while the geometry is being set; the nested call is
    // dropped.
    if (m_layingOut)
        return;
    m_layingOut = true;
    const int hh = headerHeight(width());
    if (m_header && m_hasHeader)
        m_header->setGeometry(0, 0, width(), hh);
    if (m_content) {
        const int w = qMax(0, width() - m_padLeft - m_padRight);
        const int room = qMax(0, height() - hh - m_padTop - m_padBottom);
        // With 300 of room, content wanting 200 gets 200 and content wanting 400 is cut to 300;
        // filling always gives 300.
        const int h = m_fillHeight ? room : qMin(room, contentHeightFor(w));
        m_content->setGeometry(m_padLeft, hh + m_padTop, w, h);
    }
    m_layingOut = false;
}

QSize Panel::sizeHint() const
{
    QSize hs(0, 0);
    if (m_header && m_hasHeader)
        hs = m_header->sizeHint();
    int cw = 0;
    if (m_content)
        cw = m_content->sizeHint().expandedTo(m_content->minimumSize()).width();
    const int w = qMax(hs.width(), cw + m_padLeft + m_padRight);
    // Once the panel has a width, the height is computed for that width and not for the hinted
    // one, so content that wraps gets the height it needs now.
    return {w, preferredHeight(width() > 0 ? width() : w)};
}

QSize Panel::minimumSizeHint() const
{
    const int hh = m_header && m_hasHeader ? m_header->minimumSizeHint().height() : 0;
    // The content is left out and the width is zero, so a parent layout may squeeze the panel down
    // to title bar and paddings.
    return {0, hh + m_padTop + m_padBottom};
}

bool Panel::event(QEvent *e)
{
    if (e->type() == QEvent::LayoutRequest) {
        // The title bar or the content changed its size hint.
        relayout();
        // Passes the change on, so that the panel's own parent sees the new hint.
        updateGeometry();
    }
    return KitBase<QWidget>::event(e);
}

void Panel::resizeEvent(QResizeEvent *e)
{
    KitBase<QWidget>::resizeEvent(e);
    relayout();
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Kit::drawSkin(p, rect(), m_background, Kit::effectiveAlpha(this));
}
