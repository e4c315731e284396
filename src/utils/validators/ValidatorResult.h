#pragma once

#include "utils/XmlUtil.h"

#include <QString>

// One outcome of a rule: the field (none for a group), where it stands, and whether it holds.
struct ValidatorResult
{
    XmlElement source;
    QString sourceName;
    QString sourcePageName;
    int sourcePageIndex = 0;
    bool valid = false;
    // The failing rule's text; empty for groups and overridden fields. No list shows it.
    QString errorMsg;
};
