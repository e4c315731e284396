#pragma once

#include "utils/XmlUtil.h"

#include <QMetaType>
#include <QString>

// Dispatched by DatabaseController (signal `databaseRemoteEvent`) with the remote search answer as a document
// (null when the reply is no XML document), or as an error without result.
struct DatabaseRemoteEvent
{
    static inline const QString REMOTE_SEARCH_RESULT = QStringLiteral("REMOTE_SEARCH_RESULT");
    static inline const QString REMOTE_SEARCH_ERROR = QStringLiteral("REMOTE_SEARCH_ERROR");
    QString type;
    XmlElement result;
};
Q_DECLARE_METATYPE(DatabaseRemoteEvent)
