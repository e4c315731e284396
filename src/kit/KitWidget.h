#pragma once

#include "kit/Kit.h"

// A plain kit container (the display-list "sprite"): children, an alpha, an optional background skin.
class KitWidget : public KitBase<QWidget>
{
    Q_OBJECT
public:
    explicit KitWidget(QWidget *parent = nullptr);
    QString styleLookupKey() const override { return QStringLiteral("KitWidget"); }
};
