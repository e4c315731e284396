#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QRectF>
#include <QString>

// One link section of a link text: where its characters lie in the plain text and on screen, and the
// attributes of its start tag as written.
struct HtmlSection
{
    static inline const QStringList TAGNAMES{QStringLiteral("a")};

    QString tagName;
    // href, title and target with a non-empty value; names in lower case, values as written.
    QMap<QString, QString> attributes;
    int textStartPos = 0;
    int textEndPos = 0;
    // One rectangle per line the section's text occupies, in the renderer's coordinates.
    QList<QRectF> charRects;
    // Sections of the same tag name before this one.
    int ID = 0;
    bool clickable = false;

    void destroy()
    {
        charRects.clear();
        attributes.clear();
    }
};
Q_DECLARE_METATYPE(HtmlSection)
