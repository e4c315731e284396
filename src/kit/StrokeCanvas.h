#pragma once

#include "kit/Kit.h"

#include <QList>
#include <QPainterPath>

// A surface that turns touches (mouse, or touch synthesised as mouse) into lines: a press starts a stroke at
// its point, every move draws a straight line to the new point, the release ends the stroke; a tap without
// a move leaves a dot. A touch that is lost ends its stroke where it last moved: a touch cancel, a release
// sent from elsewhere (a scroll container that took the drag over), a move without the button held (the
// release went to another window), or the canvas being hidden or disabled mid-stroke. Each stroke keeps the
// colour (low 24 bits) and thickness set when it began. Drawing is clipped to the canvas. The canvas takes
// every touch on its rectangle, also where nothing is drawn yet.
class StrokeCanvas : public KitBase<QWidget>
{
    Q_OBJECT
public:
    struct Stroke
    {
        QPainterPath path;
        quint32 color = 0;
        qreal thickness = 1;
    };

    explicit StrokeCanvas(QWidget *parent = nullptr);
    ~StrokeCanvas() override;

    QString styleLookupKey() const override { return QStringLiteral("StrokeCanvas"); }

    quint32 lineColor() const { return m_color; }
    void setLineColor(quint32 rgb) { m_color = rgb & 0xFFFFFFu; }
    qreal lineThickness() const { return m_thickness; }
    void setLineThickness(qreal thickness) { m_thickness = qMax<qreal>(0.1, thickness); }

    bool isEmpty() const { return m_strokes.isEmpty(); }
    bool isDrawing() const { return m_drawing; }
    QList<Stroke> strokes() const { return m_strokes; }
    // All strokes as one outline (the area the lines cover), in canvas coordinates.
    QPainterPath shape() const;
    void clear();
    // Ends a stroke under way where it last moved (strokeFinished follows); nothing without one.
    void endStroke();

signals:
    void strokeStarted();
    // Once per stroke, however it ended.
    void strokeFinished();
    // After any change of the strokes: a stroke began, grew, ended, or the canvas was cleared.
    void strokesChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void finishStroke();

    QList<Stroke> m_strokes;
    quint32 m_color = 0x000000;
    qreal m_thickness = 6;
    bool m_drawing = false;
    bool m_moved = false;
};
