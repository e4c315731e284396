#pragma once

#include "components/fields/editor/FormField.h"

#include <QPointer>
#include <functional>

class Button;
class CodeScanner;
class ServicePopup;
class TextInput;

// "Scanner": a text input for the text of a code, a Scan button that reads a barcode or QR code (with the
// camera, or from a chosen picture where the device has none) and, where `api_request` asks for it, a button
// that sends the text to the scan-data service. A scanned text is stored escaped and shown in the input two
// seconds later; a typed text is stored as typed. The scanned text never reaches the log, only its kind and
// length (codes carry personal data and the log goes to support).
class ScannerField2 : public FormField
{
    Q_OBJECT
public:
    using UpdateActivePages = std::function<void()>;
    // How the field hands a text to the scan-data service: the field element, the editor's refresh and
    // the value to send.
    using RequestSender = std::function<void(
        const XmlElement &field, const UpdateActivePages &updateActivePages, const QString &value)>;
    static constexpr double SHOW_DELAY_SECONDS = 2.0;

    ScannerField2(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                  UpdateActivePages updateActivePages, QWidget *parent = nullptr);
    ~ScannerField2() override;

    // The Scan button's action.
    void buttonHandler();

    // "auto" or "manually" (compared exactly) give the request button; "auto" also sends after every scan.
    bool hasRequestButton() const;
    bool sendsAutomatically() const;

    TextInput *input = nullptr;
    Button *scanButton = nullptr;
    // Null unless `api_request` is "auto" or "manually".
    Button *requestButton = nullptr;
    ServicePopup *popup() const { return m_popup; }
    // The scanner of the scan under way (null between scans).
    CodeScanner *scanner() const;

    // Where requests go: the field's own scan-data service (made when the field is built with a request
    // button), unless one was set before.
    RequestSender requestSender;

protected:
    bool event(QEvent *event) override;
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;

private:
    void scanResult(const QString &format, const QString &text);
    void scanCanceled();
    void scanFailed(const QString &logLine, const QString &message);
    void endScan();
    void sendRequest(const QString &value);
    int buttonHeight() const;

    UpdateActivePages updateActivePages;
    QString m_apiRequest;
    ServicePopup *m_popup = nullptr;
    QPointer<CodeScanner> m_scanner;
};
