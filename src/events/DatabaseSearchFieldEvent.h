#pragma once

#include "utils/XmlUtil.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// Dispatched by DatabaseController (signal `databaseSearchFieldEvent`) with the lookup rows of one
// `searchfield` element; `fieldData` is that very element.
struct DatabaseSearchFieldEvent
{
    static inline const QString SEARCH_FIELD_RESULT = QStringLiteral("SEARCH_FIELD_RESULT");
    QString type;
    QList<QVariantMap> result;
    XmlElement fieldData;
};
Q_DECLARE_METATYPE(DatabaseSearchFieldEvent)
