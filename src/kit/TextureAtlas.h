#pragma once

#include "kit/Texture.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <memory>

// Named sub-textures of one image, read from an index:
//   <TextureAtlas imagePath="atlas.png">
//     <SubTexture name="" x="" y="" width="" height=""
//                 [frameX="" frameY="" frameWidth="" frameHeight=""]
//                 [gridX="" gridY="" gridW="" gridH=""]
//                 [sliceStart="" sliceLength="" sliceDirection="horizontal|vertical"]/>
//   </TextureAtlas>
// Optional attributes may be missing; a sub-texture without a name or outside the image is skipped (and
// named in errors()). getTexture gives the nine-slice grid or three-slice span of the index, scale 1.
// Copies share the image and the cut-out pixmaps.
class TextureAtlas
{
public:
    TextureAtlas() = default;
    TextureAtlas(const QImage &image, const QByteArray &indexXml);
    // Reads the image and the index from files or resources (":/..."); isValid() tells the outcome.
    // An image path ending in ".argb" names a pixel file (see readPixels) instead of an encoded image.
    static TextureAtlas fromFiles(const QString &imagePath, const QString &indexPath);
    // Reads a pixel file: "BWAT", width, height and bytes per line (32-bit little-endian), then rows of
    // premultiplied ARGB32 pixels as 32-bit little-endian words. A compiled-in resource stored uncompressed
    // is used in place, without a copy. A null image (and `error`) when the file is not one.
    static QImage readPixels(const QString &path, QString *error = nullptr);

    bool isValid() const { return !m_image.isNull() && m_error.isEmpty(); }
    // Why the atlas could not be read (empty when it could).
    QString errorString() const { return m_error; }
    // Entries of the index that were skipped.
    QStringList errors() const { return m_skipped; }
    QString imagePath() const { return m_imagePath; }

    bool hasTexture(const QString &name) const { return m_regions.contains(name); }
    // A null Texture when the name is unknown.
    Texture getTexture(const QString &name) const;
    // Names in index order.
    QStringList names() const { return m_names; }

private:
    struct Region
    {
        QRect rect;
        QRect frame; // null: untrimmed
        QRect grid;
        int sliceStart = -1;
        int sliceLength = -1;
        bool sliceHorizontal = true;
    };
    void parse(const QByteArray &xml);

    QImage m_image;
    QString m_imagePath;
    QString m_error;
    QStringList m_skipped;
    QStringList m_names;
    QHash<QString, Region> m_regions;
    // Cut-out pixmaps, made on first use and shared by every copy of the texture (tint caches key on them).
    std::shared_ptr<QHash<QString, QPixmap>> m_pixmaps = std::make_shared<QHash<QString, QPixmap>>();
};
