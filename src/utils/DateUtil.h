#pragma once

#include <QDateTime>
#include <QString>

// W3C date-time text, the form stored moments take (lead creation time, date field values and limits).
class DateUtil
{
public:
    // UTC, no fraction: "2025-02-03T09:07:05-00:00" (the year without leading zeros).
    static QString toW3CDTF(const QDateTime &date);
    // Reads "Z" or a numeric offset ("+hh:mm", "-hh:mm") and an optional fraction of a second. On text it
    // cannot read it returns an invalid QDateTime and sets `error` to
    // "Unable to parse the string [<text>] into a date. The internal error was: <reason>".
    // Fields out of range (month 13, 30 February, minute 60, ...) fail instead of rolling over.
    static QDateTime parseW3CDTF(const QString &text, QString *error = nullptr);

    static inline const QString NOT_W3CDTF = QStringLiteral("This date does not conform to W3CDTF.");
};
