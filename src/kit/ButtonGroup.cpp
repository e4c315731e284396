/*
 * Builds one Button per item and places them by hand, without a QLayout. setItems() replaces all
 * the buttons, while the other setters store a value, then call layoutButtons() to place the
 * buttons and updateGeometry() to announce a new size hint. m_buttons and m_items run in parallel,
 * so a button's index there finds its item and is what triggered() reports. Sizes come from
 * buttonHint(), which the placement and the size methods share so that they agree.
 */
#include "kit/ButtonGroup.h"

#include "kit/Button.h"

#include <QEvent>

ButtonGroup::ButtonGroup(QWidget *parent) : KitBase<QWidget>(parent) {}

ButtonGroup::~ButtonGroup() = default;

void ButtonGroup::setItems(const QList<ButtonGroupItem> &items)
{
    for (Button *b : std::as_const(m_buttons)) {
        // Deferred: the button whose trigger replaced the items is still handling its click.
        b->hide();
        // With the connection cut, a button awaiting deletion can no longer reach the group's
        // trigger handling.
        b->disconnect(this);
        b->deleteLater();
    }
    m_buttons.clear();
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new Button(this);
        // Styling comes before label, icon and initializer, so values set by these are not
        // overwritten by it.
        b->setStyleName(BUTTON_STYLE_NAME);
        b->ensureInitialized();
        b->setLabel(items.at(i).label);
        if (!items.at(i).icon.isNone())
            b->setDefaultIcon(items.at(i).icon);
        // Runs only here, so an initializer set later leaves existing buttons as they are. The
        // button is not yet in m_buttons at this point, so buttonAt(i) still gives null.
        if (m_initializer)
            m_initializer(b, items.at(i), i);
        connect(b, &Button::triggered, this, [this, b] {
            const int index = int(m_buttons.indexOf(b));
            if (index < 0)
                return;
            // Copy: the trigger may replace the items.
            const auto fn = m_items.at(index).trigger;
            if (fn)
                fn();
            // The index was found before the trigger ran. If the trigger replaced the items, it
            // refers to the old list.
            emit triggered(index);
        });
        m_buttons.append(b);
        b->show();
    }
    layoutButtons();
    updateGeometry();
}

void ButtonGroup::setDirection(Qt::Orientation direction)
{
    m_direction = direction;
    layoutButtons();
    updateGeometry();
}

void ButtonGroup::setGap(qreal gap)
{
    m_gap = gap;
    layoutButtons();
    updateGeometry();
}

void ButtonGroup::setDistributeButtonSizes(bool on)
{
    m_distribute = on;
    layoutButtons();
    updateGeometry();
}

void ButtonGroup::setPaddings(qreal top, qreal right, qreal bottom, qreal left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    layoutButtons();
    updateGeometry();
}

// A negative crossWidth means the width is not known yet, and the plain size hint is used. A row
// ignores crossWidth.
QSizeF ButtonGroup::buttonHint(Button *b, qreal crossWidth) const
{
    const QSize h = b->sizeHint();
    if (m_direction == Qt::Vertical && crossWidth >= 0 && b->hasHeightForWidth())
        return QSizeF(h.width(), b->heightForWidth(qRound(crossWidth)));
    return QSizeF(h);
}

void ButtonGroup::layoutButtons()
{
    const int n = int(m_buttons.size());
    if (n == 0)
        return;
    const QRectF inner = QRectF(rect()).adjusted(m_padLeft, m_padTop, -m_padRight, -m_padBottom);
    const bool vertical = m_direction == Qt::Vertical;
    const qreal length = vertical ? inner.height() : inner.width();
    // Three buttons in a length of 100 with a gap of 5 get (100 - 10) / 3 = 30 each.
    const qreal share = (length - m_gap * (n - 1)) / n;
    qreal pos = vertical ? inner.top() : inner.left();
    for (Button *b : std::as_const(m_buttons)) {
        const QSizeF hint = buttonHint(b, inner.width());
        const qreal len = m_distribute ? share : (vertical ? hint.height() : hint.width());
        // Both edges are rounded from the running position, so rounding errors do not add up:
        // three shares of 33.33 without gaps end at 33, 67 and 100.
        const int a = qRound(pos), e = qRound(pos + len);
        if (vertical)
            b->setGeometry(qRound(inner.left()), a, qRound(inner.width()), qMax(0, e - a));
        else
            b->setGeometry(a, qRound(inner.top()), qMax(0, e - a), qRound(inner.height()));
        pos += len + m_gap;
    }
}

QSize ButtonGroup::sizeHint() const
{
    const int n = int(m_buttons.size());
    qreal sum = 0, maxLen = 0, maxCross = 0;
    const bool vertical = m_direction == Qt::Vertical;
    for (Button *b : m_buttons) {
        const QSizeF h = buttonHint(b, -1);
        const qreal len = vertical ? h.height() : h.width();
        sum += len;
        maxLen = qMax(maxLen, len);
        maxCross = qMax(maxCross, vertical ? h.width() : h.height());
    }
    // Equal shares must fit the longest button: lengths 20, 30 and 25 with a gap of 5 need 30 * 3
    // + 10 = 100, against 85 when not distributed.
    const qreal length = n ? (m_distribute ? maxLen * n : sum) + m_gap * (n - 1) : 0;
    const qreal w = (vertical ? maxCross : length) + m_padLeft + m_padRight;
    const qreal h = (vertical ? length : maxCross) + m_padTop + m_padBottom;
    return QSize(qMax(0, qCeil(w)), qMax(0, qCeil(h)));
}

bool ButtonGroup::hasHeightForWidth() const
{
    for (Button *b : m_buttons)
        if (b->hasHeightForWidth())
            return true;
    return false;
}

int ButtonGroup::heightForWidth(int width) const
{
    const int n = int(m_buttons.size());
    if (n == 0)
        return qMax(0, qCeil(m_padTop + m_padBottom));
    const qreal innerW = width - m_padLeft - m_padRight;
    qreal sum = 0, maxLen = 0;
    if (m_direction == Qt::Vertical) {
        for (Button *b : m_buttons) {
            const qreal h = buttonHint(b, innerW).height();
            sum += h;
            maxLen = qMax(maxLen, h);
        }
        sum = (m_distribute ? maxLen * n : sum) + m_gap * (n - 1);
    } else {
        const qreal share = (innerW - m_gap * (n - 1)) / n;
        for (Button *b : m_buttons) {
            const qreal bw = m_distribute ? share : b->sizeHint().width();
            // In a row the tallest button decides, so sum holds a maximum here, measured at the
            // width layoutButtons() would give each button.
            sum = qMax<qreal>(sum, b->hasHeightForWidth() ? b->heightForWidth(qRound(bw))
                                                          : b->sizeHint().height());
        }
    }
    return qMax(0, qCeil(sum + m_padTop + m_padBottom));
}

void ButtonGroup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

bool ButtonGroup::event(QEvent *event)
{
    // A button whose size hint changed posts this to its parent. The group places its buttons
    // again and passes the change on to its own parent.
    if (event->type() == QEvent::LayoutRequest) {
        layoutButtons();
        updateGeometry();
    }
    return KitBase<QWidget>::event(event);
}
