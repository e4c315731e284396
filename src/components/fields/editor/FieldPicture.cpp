/*
 * Keeps a field's picture file and its `imageFileName` in step. storePng() encodes in memory,
 * writes a freshly named file, and only then points the field to it and deletes the file named
 * before. Each failure returns before the field is touched. Both storing and removing find the
 * current file through path().
 */
#include "components/fields/editor/FieldPicture.h"

#include "Model.h"
#include "platform/AtomicFile.h"
#include "utils/FileNames.h"
#include "utils/Logger.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace FieldPicture {

QString path(pugi::xml_node field)
{
    return FileNames::pathInFolder(Model::getInstance().imageDirectory,
                                   Xml::childText(field, "imageFileName"));
}

bool exists(pugi::xml_node field)
{
    const QString p = path(field);
    return !p.isEmpty() && QFile::exists(p);
}

QString newFileName(const QString &suffix)
{
    // The shared picture names: growing within the process, so a stroke and the next one, or two fields,
    // stored within one millisecond never share a name.
    const QString folder = Model::getInstance().imageDirectory;
    for (;;) {
        QString name = FileNames::nextImageFileName(folder);
        // Only the extension is exchanged: "1700000000000.jpg" with the suffix ".png" becomes
        // "1700000000000.png".
        name.chop(4); // ".jpg"
        name += suffix;
        // The shared generator deals in ".jpg" names, so the name with the new suffix is checked
        // again here. Without a folder there is nothing to check and the first name is taken.
        if (folder.isEmpty() || !QFile::exists(FileNames::pathInFolder(folder, name)))
            return name;
    }
}

bool storePng(pugi::xml_node field, const QImage &picture, const QString &owner, QString *error)
{
    auto fail = [&](const QString &why) {
        Logger::getInstance().log(owner + QStringLiteral(": ERROR: picture not saved: ") + why);
        if (error)
            *error = why;
        return false;
    };
    if (picture.isNull())
        return fail(QStringLiteral("empty picture"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture))
        return fail(writer.errorString());
    const QString folder = Model::getInstance().imageDirectory;
    const QString name = newFileName(QStringLiteral(".png"));
    const QString target = FileNames::pathInFolder(folder, name);
    if (target.isEmpty())
        return fail(QStringLiteral("no image folder"));
    QString why;
    if (!AtomicFile::write(target, bytes, &why))
        return fail(why);
    // Read before `imageFileName` is overwritten, since path() would return the new file
    // afterwards.
    const QString earlier = path(field);
    Xml::setChildText(field, "imageFileName", name);
    Xml::setChildText(field, "status", Model::FILE_STATUS_LOCAL);
    if (!earlier.isEmpty() && earlier != target)
        QFile::remove(earlier);
    return true;
}

void remove(pugi::xml_node field)
{
    if (Xml::childText(field, "imageFileName").isEmpty())
        return;
    if (const QString p = path(field); !p.isEmpty())
        QFile::remove(p);
    // A name that yields no path is emptied as well, though no file is deleted for it.
    Xml::setChildText(field, "imageFileName", QString());
}

} // namespace FieldPicture
