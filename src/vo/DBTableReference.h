#pragma once

#include <QMetaType>
#include <QString>

// One table of the local database (settings-store class name "DBTableReference").
struct DBTableReference
{
    QString name;
    qint32 id = 0;
    // The server's update stamp of the last data answer; 0 until the first.
    qint32 date = 0;
    // The row count the table must hold after the last data answer; 0 until the first.
    qint32 entries = 0;

    static constexpr const char *CLASS_NAME = "DBTableReference";
    bool operator==(const DBTableReference &o) const = default;
};
Q_DECLARE_METATYPE(DBTableReference)
