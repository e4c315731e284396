#pragma once

#include <QByteArray>
#include <QString>

// What a camera, a photo library or a file dialog hands back for one request.
struct MediaOutcome
{
    enum class Kind
    {
        // `data` holds the picture's bytes (camera, photo library) or `path` the chosen file (dialog).
        Taken,
        Cancelled,
        // `error` says what went wrong.
        Failed,
    };
    Kind kind = Kind::Cancelled;
    QByteArray data;
    QString path;
    QString error;

    static MediaOutcome taken(const QByteArray &bytes) { return {Kind::Taken, bytes, {}, {}}; }
    static MediaOutcome chosen(const QString &file) { return {Kind::Taken, {}, file, {}}; }
    static MediaOutcome cancelled() { return {}; }
    static MediaOutcome failed(const QString &text) { return {Kind::Failed, {}, {}, text}; }
};
