/*
 * Lays specimens out like words on a line: a cursor moves right by each block and drops below the
 * tallest block of the row when the next one would cross the right margin. The constructor puts
 * the cursor under the heading, so the parent must be non-null and already have its final size.
 */
#include "ShotPage.h"

#include "Model.h"
#include "Theme.h"
#include "kit/Label.h"

#include <QPainter>

ShotPage::ShotPage(const QString &title, QWidget *parent) : KitWidget(parent)
{
    const Model &model = Model::getInstance();
    m_scale = model.SCALE;
    m_margin = model.GRID_UNIT / 2;
    setGeometry(parent->rect());
    auto *heading = new Label(title, this);
    heading->setStyleName(QStringLiteral("label-pref-hl"));
    heading->ensureInitialized();
    heading->adjustSize();
    heading->move(m_margin, m_margin);
    m_x = m_margin;
    m_y = heading->geometry().bottom() + m_margin;
}

QWidget *ShotPage::add(const QString &caption, QWidget *w, QSizeF designSize)
{
    auto *label = new Label(caption, this);
    label->setStyleName(QStringLiteral("label-pref-small-text"));
    label->ensureInitialized();
    w->setParent(this);
    if (auto *t = dynamic_cast<StyleTarget *>(w))
        t->ensureInitialized();
    // A size with either side zero or negative counts as empty and falls back to the size hint,
    // raised to at least 1x1. At scale 1.5, 200x50 becomes 300x75.
    const QSize size = designSize.isEmpty() ? w->sizeHint().expandedTo(QSize(1, 1))
                                            : (designSize * m_scale).toSize();
    const QSize captionSize = label->sizeHint();
    const int blockW = qMax(size.width(), captionSize.width());
    const int gap = int(8 * m_scale);
    // The first block of a row stays even if it is too wide. With width 1000 and margin 20, a
    // block of 300 fits at x = 660 but wraps at x = 700.
    if (m_x > m_margin && m_x + blockW > width() - m_margin)
        newRow();
    label->setGeometry(m_x, m_y, captionSize.width(), captionSize.height());
    w->setGeometry(m_x, m_y + captionSize.height() + gap, size.width(), size.height());
    w->show();
    label->show();
    m_specimens.append(w);
    m_rowHeight = qMax(m_rowHeight, captionSize.height() + gap + size.height());
    m_x += blockW + m_margin;
    return w;
}

void ShotPage::newRow()
{
    // An empty row is not ended again, so repeated calls leave no blank space.
    if (m_x == m_margin)
        return;
    m_y += m_rowHeight + m_margin;
    m_x = m_margin;
    m_rowHeight = 0;
}

int ShotPage::remainingWidth() const
{
    return width() - m_margin - m_x;
}

void ShotPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QPen pen(QColor(0xC8, 0xC8, 0xC8), 1, Qt::DashLine);
    p.setPen(pen);
    // The outline lies just outside the specimen, which would cover it otherwise: a widget over x
    // 10 to 14 gets lines at 9 and 15. Deleted specimens have a null pointer and are skipped.
    for (const QPointer<QWidget> &w : m_specimens)
        if (w)
            p.drawRect(QRect(w->geometry()).adjusted(-1, -1, 0, 0));
}
