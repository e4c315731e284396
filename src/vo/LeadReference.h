#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// The stored record of one lead in the lead list (settings-store class name "LeadReference").
struct LeadReference
{
    QString id;
    QString name;
    QString created;
    QString createdShort;
    QString fileURL;
    QString status;
    // MD5 of the lead text last posted; null before the first post.
    QString md5;
    // Not set by any operation; kept so stored records round-trip.
    QVariant num;
    QString previewURL = QStringLiteral("");
    QString overviewLine1 = QStringLiteral("");
    QString overviewLine2 = QStringLiteral("");

    static constexpr const char *CLASS_NAME = "LeadReference";
    bool operator==(const LeadReference &o) const = default;
};
Q_DECLARE_METATYPE(LeadReference)
