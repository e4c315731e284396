#pragma once

#include "platform/CodeReader.h"

#include <QObject>
#include <QPointer>

#include <memory>

template<class T> class QFutureWatcher;

// Reads a code from a picture file off the event thread: the file is decoded (turned upright by its EXIF
// orientation) and handed to the code reader on a worker thread; the outcome comes back on the event
// thread as finished(). A newer read replaces one still running, whose outcome is dropped.
class PictureCodeReader : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        // False when the file could not be read or does not decode as a picture.
        bool isPicture = false;
        std::optional<CodeReading> code;
    };

    explicit PictureCodeReader(std::shared_ptr<const CodeReader> reader, QObject *parent = nullptr);
    ~PictureCodeReader() override;

    void readFile(const QString &path);
    bool isBusy() const;
    // The same work, synchronously (the worker runs this).
    static Outcome readFileNow(const QString &path, const CodeReader &reader);

signals:
    void finished(const PictureCodeReader::Outcome &outcome);

private:
    std::shared_ptr<const CodeReader> m_reader;
    QPointer<QFutureWatcher<Outcome>> m_watcher;
};
