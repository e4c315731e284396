#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ServicePopup;

// Sends the log file to the bootstrap server's support script and reports it in a new ServicePopup for each
// upload. While it exists it answers every Logger::upload(); Main keeps one for the life of the application.
class LogUploader : public QObject
{
    Q_OBJECT
public:
    static inline const QString UPLOAD_PATH = QStringLiteral("/_qro_support/get_boothwise_log.php");

    explicit LogUploader(QObject *parent = nullptr);
    ~LogUploader() override;

    // Posts a snapshot of the log file (never the file being appended to) to the support script, showing
    // progress and the outcome in a new ServicePopup.
    void upload();

    // The popup of the latest upload (for owners and tests).
    ServicePopup *uploadPopup() const;

private:
    QPointer<ServicePopup> m_popup;
};
