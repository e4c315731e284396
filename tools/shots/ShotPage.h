#pragma once

#include "kit/KitWidget.h"

#include <QList>
#include <QPointer>

class Label;

// One page of the gallery: a white stage-sized sheet with a title and specimens placed row by row, each
// under a small caption. Sizes are design units times the model's SCALE.
class ShotPage : public KitWidget
{
    Q_OBJECT
public:
    ShotPage(const QString &title, QWidget *parent);

    // Places `w` (made a child of the page) at the cursor with `size` (empty: its size hint), under
    // `caption`; the next specimen goes to its right, or below when the row is full.
    QWidget *add(const QString &caption, QWidget *w, QSizeF designSize = QSizeF());
    // Ends the current row.
    void newRow();
    // Width left in the current row, in pixels.
    int remainingWidth() const;
    double scale() const { return m_scale; }
    int margin() const { return m_margin; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_scale = 1;
    int m_margin = 0;
    int m_x = 0;
    int m_y = 0;
    int m_rowHeight = 0;
    // Outlines of the specimens, so clipping and overlaps show in the picture.
    QList<QPointer<QWidget>> m_specimens;
};
