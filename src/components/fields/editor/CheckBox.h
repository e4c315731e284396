#pragma once

#include "components/fields/editor/BoxRow.h"
#include "kit/Check.h"
#include "utils/XmlUtil.h"

#include <functional>

class Model;

// A check row of a form's checkbox group: edits its option element's `value` ("true" or "false") and then
// calls the owning field back.
class CheckBox : public BoxRow<Check, 34>
{
    Q_OBJECT
public:
    CheckBox(const XmlElement &data, std::function<void()> callback, QWidget *parent = nullptr);
    QString styleLookupKey() const override { return QStringLiteral("CheckBox"); }

    XmlElement data;
    std::function<void()> callback;
    Model *model = nullptr;
};
