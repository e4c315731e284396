#pragma once

#include "components/fields/editor/BoxRow.h"
#include "kit/Radio.h"

// A radio row of a form's radio group, styled apart from other radios.
class RadioBox : public BoxRow<Radio>
{
    Q_OBJECT
public:
    explicit RadioBox(QWidget *parent = nullptr) : BoxRow<Radio>(QString(), parent) {}
    QString styleLookupKey() const override { return QStringLiteral("RadioBox"); }
};
