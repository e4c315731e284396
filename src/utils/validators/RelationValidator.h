#pragma once

#include "utils/validators/ValidatorRelation.h"

// The relations a field's choices drive. Running it sets each target's override and refreshes its live
// control.
class RelationValidator
{
public:
    XmlElement source;
    QList<ValidatorRelation> relations;

    // A run that comes back to this validator through its targets' refreshes (relations in a cycle) is cut
    // there: each relation is evaluated once per outer run.
    void validate() const;
    // Whether the relation matches the source's current choice.
    bool matches(const ValidatorRelation &relation) const;

private:
    mutable bool m_running = false;
};
