#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <optional>

// Dispatched by DatabaseController (signal `databaseEvent`). `result` holds the rows of a local search, each
// keyed by column name or alias; no rows (nullopt) when the query found none.
struct DatabaseEvent
{
    static inline const QString DATA_CHANGED = QStringLiteral("DATA_CHANGED");
    static inline const QString SEARCH_RESULT = QStringLiteral("SEARCH_RESULT");
    QString type;
    std::optional<QList<QVariantMap>> result;
};
Q_DECLARE_METATYPE(DatabaseEvent)
