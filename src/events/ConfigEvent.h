#pragma once

#include <QMetaType>
#include <QString>

// Dispatched by ServiceController (signal `configEvent`) after an accepted configuration was applied and saved.
struct ConfigEvent
{
    static inline const QString DATA_CHANGED = QStringLiteral("DATA_CHANGED");
    QString type;
};
Q_DECLARE_METATYPE(ConfigEvent)
