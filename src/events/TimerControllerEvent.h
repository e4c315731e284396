#pragma once

#include <QMetaType>
#include <QString>

// Dispatched by TimerController (signal `timerControllerEvent`) when the customer-mode inactivity period ran out.
struct TimerControllerEvent
{
    static inline const QString INACTIVITY = QStringLiteral("INACTIVITY");
    QString type;
};
Q_DECLARE_METATYPE(TimerControllerEvent)
