#pragma once

#include <QMetaType>
#include <QString>

// One search criterion of a database search.
struct DBSearchObject
{
    QString table;
    QString col;
    QString searchString;
    QString type;
    // "left", "right" or "both"; any other value matches exactly.
    QString wildcard;
};
Q_DECLARE_METATYPE(DBSearchObject)
