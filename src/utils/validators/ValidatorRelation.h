#pragma once

#include "utils/XmlUtil.h"

#include <QList>
#include <QString>

class FieldValidator;

// One relation of a source field: while one of `options` is chosen (or ticked with `value`), the target's
// rule is switched on ("activate") or off (any other mode).
struct ValidatorRelation
{
    // The relation's options/option elements; each one's text is an option id of the source field.
    QList<pugi::xml_node> options;
    QString value;
    QString mode;
    FieldValidator *childValidator = nullptr;
};
