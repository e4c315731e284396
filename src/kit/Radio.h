#pragma once

#include "kit/Check.h"

// A radio button: like a check box, but a tap only selects (never deselects), and it is meant to join a
// ToggleGroup (setToggleGroup) that keeps one radio of the group selected. Without styling it draws a
// neutral ring with a dot.
class Radio : public Check
{
    Q_OBJECT
public:
    explicit Radio(QWidget *parent = nullptr);
    explicit Radio(const QString &label, QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("Radio"); }

protected:
    void nextCheckState() override;
    void paintIcon(QPainter &p, const QRectF &rect, const Skin &icon, qreal alpha) override;
};
