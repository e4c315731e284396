#pragma once

#include "utils/validators/ValidatorRelation.h"

// The relations a field's choices drive. Running it sets each target's override and refreshes its live
// control.
class RelationValidator
{
public:
    XmlElement source;
    QList<ValidatorRelation> relations;

    void validate() const;
    // Whether the relation matches the source's current choice.
    bool matches(const ValidatorRelation &relation) const;
};
