#pragma once

#include <QMetaType>
#include <QString>

// Dispatched by ContentController (signal `contentEvent`) as the last step of a content update.
struct ContentEvent
{
    static inline const QString DATA_CHANGED = QStringLiteral("DATA_CHANGED");
    QString type;
};
Q_DECLARE_METATYPE(ContentEvent)
