#pragma once

#include "kit/ToggleButton.h"

// A check box: a toggle button whose icon (the mark) sits left of its label. Icons: defaultIcon (not
// selected), selectedIcon, disabledIcon; the skin is drawn over the whole control unless a subclass places
// it itself through layoutContent(). Without any styling it draws a neutral box with a tick.
class Check : public ToggleButton
{
    Q_OBJECT
public:
    explicit Check(QWidget *parent = nullptr);
    explicit Check(const QString &label, QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("Check"); }

    QSizeF currentIconSize() const override;

protected:
    Skin fallbackSkin() const override { return Skin::none(); }
    void paintIcon(QPainter &p, const QRectF &rect, const Skin &icon, qreal alpha) override;
    // The fallback mark is drawn while unthemed and no icon is set.
    bool usesFallbackMark() const;
};
