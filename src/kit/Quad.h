#pragma once

#include "kit/Kit.h"

// A plain rectangle of one colour (low 24 bits), drawn at the widget's size with the kit alpha.
class Quad : public KitBase<QWidget>
{
    Q_OBJECT
public:
    explicit Quad(QWidget *parent = nullptr);
    Quad(qreal width, qreal height, quint32 color, QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("Quad"); }

    quint32 color() const { return m_color; }
    void setColor(quint32 color);
    // The size the quad asks layouts for.
    QSizeF quadSize() const { return m_size; }
    void setQuadSize(const QSizeF &size);

    QSize sizeHint() const override { return m_size.toSize(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 m_color = 0xFFFFFF;
    QSizeF m_size;
};
