#include "kit/Header.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {
QSize itemSize(const QWidget *w)
{
    QSize s = w->sizeHint();
    if (!s.isValid())
        s = w->size();
    return s.expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
}
} // namespace

Header::Header(QWidget *parent) : KitBase<QWidget>(parent)
{
    // Fallback look until a styling sets its own.
    const double s = Kit::scale();
    m_titleFormat = TextFormat(QString(), 20 * s, 0x333333, QFont::Bold);
    m_background = Skin::color(0xF2F2F2);
    m_padTop = m_padBottom = m_padLeft = m_padRight = qRound(8 * s);
    m_gap = m_titleGap = qRound(8 * s);
    m_minHeight = qRound(44 * s);
    setAccessibleName(QStringLiteral("header"));
}

void Header::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title.isEmpty() ? QStringLiteral("header") : title);
    updateGeometry();
    update();
}

void Header::setTitleFormat(const TextFormat &format)
{
    m_titleFormat = format;
    updateGeometry();
    update();
}

void Header::setTitleAlign(Qt::Alignment align)
{
    m_titleAlign = align & Qt::AlignHorizontal_Mask;
    update();
}

QList<QWidget *> Header::leftItems() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : m_left)
        if (w)
            out.append(w);
    return out;
}

QList<QWidget *> Header::rightItems() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : m_right)
        if (w)
            out.append(w);
    return out;
}

void Header::setLeftItems(const QList<QWidget *> &items)
{
    setItems(m_left, items);
}
void Header::setRightItems(const QList<QWidget *> &items)
{
    setItems(m_right, items);
}

void Header::setItems(QList<QPointer<QWidget>> &list, const QList<QWidget *> &items)
{
    for (const QPointer<QWidget> &old : std::as_const(list))
        if (old && !items.contains(old.data()) && old->parentWidget() == this) {
            old->hide();
            old->setParent(nullptr);
        }
    list.clear();
    for (QWidget *w : items) {
        if (!w)
            continue;
        list.append(w);
        w->setParent(this);
        w->show();
    }
    relayout();
    updateGeometry();
    update();
}

void Header::setBackgroundSkin(const Skin &skin)
{
    m_background = skin;
    update();
}

void Header::setPaddings(int top, int right, int bottom, int left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    relayout();
    updateGeometry();
    update();
}

void Header::setGap(int gap)
{
    m_gap = gap;
    relayout();
    updateGeometry();
}

void Header::setTitleGap(int gap)
{
    m_titleGap = gap;
    updateGeometry();
    update();
}

void Header::setMinWidth(int w)
{
    m_minWidth = qMax(0, w);
    updateGeometry();
}

void Header::setMinHeight(int h)
{
    m_minHeight = qMax(0, h);
    updateGeometry();
}

int Header::sideWidth(const QList<QPointer<QWidget>> &items) const
{
    int w = 0;
    int n = 0;
    for (const QPointer<QWidget> &i : items)
        if (i && !i->isHidden()) {
            w += itemSize(i).width();
            ++n;
        }
    return n > 0 ? w + (n - 1) * m_gap : 0;
}

int Header::itemsHeight() const
{
    int h = 0;
    for (const auto *list : {&m_left, &m_right})
        for (const QPointer<QWidget> &i : *list)
            if (i && !i->isHidden())
                h = qMax(h, itemSize(i).height());
    return h;
}

void Header::relayout()
{
    if (m_layingOut)
        return;
    m_layingOut = true;
    const int top = m_padTop;
    const int areaH = qMax(0, height() - m_padTop - m_padBottom);
    int x = m_padLeft;
    for (const QPointer<QWidget> &i : std::as_const(m_left)) {
        if (!i || i->isHidden())
            continue;
        const QSize s = itemSize(i);
        i->setGeometry(x, top + (areaH - s.height()) / 2, s.width(), s.height());
        x += s.width() + m_gap;
    }
    x = width() - m_padRight - sideWidth(m_right);
    for (const QPointer<QWidget> &i : std::as_const(m_right)) {
        if (!i || i->isHidden())
            continue;
        const QSize s = itemSize(i);
        i->setGeometry(x, top + (areaH - s.height()) / 2, s.width(), s.height());
        x += s.width() + m_gap;
    }
    m_layingOut = false;
}

QRect Header::titleRect() const
{
    if (m_title.isEmpty())
        return {};
    const QFontMetricsF fm(m_titleFormat.font());
    const int tw = qCeil(fm.horizontalAdvance(m_title));
    const int th = qCeil(fm.height());
    const int leftW = sideWidth(m_left);
    const int rightW = sideWidth(m_right);
    const int from = m_padLeft + leftW + (leftW > 0 ? m_titleGap : 0);
    const int to = width() - m_padRight - rightW - (rightW > 0 ? m_titleGap : 0);
    const int room = qMax(0, to - from);
    const int w = qMin(tw, room);
    int x;
    if (m_titleAlign & Qt::AlignLeft)
        x = from;
    else if (m_titleAlign & Qt::AlignRight)
        x = to - w;
    else
        x = qBound(from, (width() - w) / 2, qMax(from, to - w));
    const int areaH = height() - m_padTop - m_padBottom;
    return QRect(x, m_padTop + (areaH - th) / 2, w, th);
}

QSize Header::sizeHint() const
{
    const int leftW = sideWidth(m_left);
    const int rightW = sideWidth(m_right);
    int titleW = 0;
    int titleH = 0;
    if (!m_title.isEmpty()) {
        const QFontMetricsF fm(m_titleFormat.font());
        titleW = qCeil(fm.horizontalAdvance(m_title)) + (leftW > 0 ? m_titleGap : 0) +
                 (rightW > 0 ? m_titleGap : 0);
        titleH = qCeil(fm.height());
    } else if (leftW > 0 && rightW > 0) {
        titleW = m_gap;
    }
    const int w = m_padLeft + leftW + titleW + rightW + m_padRight;
    const int h = m_padTop + qMax(itemsHeight(), titleH) + m_padBottom;
    return {qMax(w, m_minWidth), qMax(h, m_minHeight)};
}

QSize Header::minimumSizeHint() const
{
    return {m_minWidth, qMax(m_minHeight, m_padTop + m_padBottom + itemsHeight())};
}

bool Header::event(QEvent *e)
{
    if (e->type() == QEvent::LayoutRequest) {
        // An item changed its size hint.
        relayout();
        updateGeometry();
        update();
    }
    return KitBase<QWidget>::event(e);
}

void Header::resizeEvent(QResizeEvent *e)
{
    KitBase<QWidget>::resizeEvent(e);
    relayout();
}

void Header::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal a = Kit::effectiveAlpha(this);
    Kit::drawSkin(p, rect(), m_background, a);
    const QRect tr = titleRect();
    if (tr.isEmpty())
        return;
    p.setOpacity(a);
    p.setFont(m_titleFormat.font());
    p.setPen(m_titleFormat.qcolor());
    const QString text = QFontMetrics(m_titleFormat.font()).elidedText(m_title, Qt::ElideRight, tr.width());
    p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}
