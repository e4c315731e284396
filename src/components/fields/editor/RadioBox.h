#pragma once

#include "components/fields/editor/BoxRow.h"
#include "kit/Radio.h"

// A radio row of a form's radio group, styled apart from other radios.
class RadioBox : public BoxRow<Radio, 32>
{
    Q_OBJECT
public:
    explicit RadioBox(QWidget *parent = nullptr) : BoxRow<Radio, 32>(QString(), parent) {}
    QString styleLookupKey() const override { return QStringLiteral("RadioBox"); }
};
