#pragma once

#include <QMetaType>
#include <QString>

// The cache record of one content file, kept under the file's MD5 digest in the settings store.
struct LocalFileRecord
{
    QString path;
    QString nativePath;
    QString url;
    QString asset_name;
    QString load_asset;
    bool operator==(const LocalFileRecord &o) const = default;
};
Q_DECLARE_METATYPE(LocalFileRecord)
