#pragma once

#include "platform/PictureCodeReader.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Button;
class CodeReader;
class FileChooser;
class ScanCamera;
class QWidget;

// The code scanner a scanner field makes for each scan. With a camera it shows the live picture over the
// whole stage with a cancel button and reads every frame until one holds a code; without one it lets the
// user choose a picture file and reads that. It reports exactly one of result(), canceled(), noCode()
// (a picture without a code) or notAPicture() (a file that does not decode) per open().
class CodeScanner : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<CodeScanner *(QObject *parent)>;
    // The title of the file chooser.
    static inline const QString CHOOSER_TITLE = QStringLiteral("Auswählen");

    // A new scanner: the one the factory makes where one is set, else the device's own.
    static CodeScanner *create(QObject *parent);
    // For tests; an empty factory gives the device's own scanners back.
    static void setFactory(Factory factory);

    // Takes `camera` and `chooser` as its children (either may be null).
    CodeScanner(ScanCamera *camera, FileChooser *chooser, std::shared_ptr<const CodeReader> reader,
                QObject *parent = nullptr);
    ~CodeScanner() override;

    // Whether it can scan at all (a camera, or a file chooser).
    bool isSupported() const;
    bool usesCamera() const;
    bool isOpen() const { return m_open; }
    void open(const QString &cancelText);
    // The live view while the camera path is open (null otherwise).
    QWidget *cameraView() const { return m_view; }
    Button *cancelButton() const { return m_cancel; }

signals:
    void result(const QString &format, const QString &text);
    void canceled();
    void noCode();
    void notAPicture();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openCamera(const QString &cancelText);
    void frameArrived(const QImage &frame);
    void pictureRead(const PictureCodeReader::Outcome &outcome);
    void closeCamera();

    ScanCamera *m_camera = nullptr;
    FileChooser *m_chooser = nullptr;
    std::shared_ptr<const CodeReader> m_reader;
    PictureCodeReader *m_pictureReader = nullptr;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_layer;
    QPointer<Button> m_cancel;
    bool m_open = false;
};
