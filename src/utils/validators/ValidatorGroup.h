#pragma once

#include "utils/validators/ValidatorResult.h"

#include <QList>

class FieldValidator;

// At least one of a set of fields must hold while the parent field has the group's option chosen.
class ValidatorGroup
{
public:
    // The group's id (its mandatory_group text); it stands as the failure's name.
    QString sourceName;
    int sourcePageIndex = 0;
    QString sourcePageName;
    XmlElement parentSource;
    // Index of the parent's option that activates the group; unset when no option names it.
    QString parentOptionIndex;
    // Members in order, the parent's helper included. Owned by whoever built the group.
    QList<FieldValidator *> validators;

    // The group's outcome; also switches the captions of every live member together.
    ValidatorResult validate() const;
};
