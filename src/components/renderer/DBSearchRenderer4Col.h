#pragma once

#include "components/renderer/DBSearchRenderer.h"

// The search result row with four cells; every rule of the three-cell row holds.
class DBSearchRenderer4Col : public DBSearchRenderer
{
    Q_OBJECT
public:
    explicit DBSearchRenderer4Col(QWidget *parent = nullptr);
    QString styleLookupKey() const override;
};
