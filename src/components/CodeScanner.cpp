/*
 * Delivers at most one code per session, read from live camera frames or, when no camera is
 * available, from a picked picture file. open() starts a session by setting m_open; a result,
 * cancel or failure clears it before emitting, so open() called from a slot is not turned away.
 * Events that arrive with m_open false emit nothing. On the camera path a pop-up holds the live
 * view and a cancel button, and closeCamera() takes it down.
 */
#include "components/CodeScanner.h"

#include "Model.h"
#include "Theme.h"
#include "kit/Button.h"
#include "kit/KitWidget.h"
#include "kit/PopUpManager.h"
#include "platform/DialogFileChooser.h"
#include "platform/MultimediaScanCamera.h"
#include "platform/ZXingCodeReader.h"
#include "utils/Logger.h"

#include <QEvent>

namespace {
// A function-local static is built on first use, so setFactory() and create() do not depend on the
// order of static initialisation.
CodeScanner::Factory &factory()
{
    static CodeScanner::Factory f;
    return f;
}
} // namespace

CodeScanner *CodeScanner::create(QObject *parent)
{
    if (factory())
        return factory()(parent);
    auto *camera = new MultimediaScanCamera();
    // Without a camera the picture comes from a file; with one the chooser is not needed.
    FileChooser *chooser = camera->isAvailable() ? nullptr : new DialogFileChooser();
    return new CodeScanner(camera, chooser, std::make_shared<ZXingCodeReader>(), parent);
}

// Setting an empty factory makes create() build its own scanner again.
void CodeScanner::setFactory(Factory f)
{
    factory() = std::move(f);
}

// Takes ownership of the camera and the chooser by making them children; either may be null. The
// reader is shared with the picture reader.
CodeScanner::CodeScanner(ScanCamera *camera, FileChooser *chooser, std::shared_ptr<const CodeReader> reader,
                         QObject *parent)
    : QObject(parent), m_camera(camera), m_chooser(chooser), m_reader(std::move(reader))
{
    if (m_camera) {
        m_camera->setParent(this);
        connect(m_camera, &ScanCamera::frameArrived, this, &CodeScanner::frameArrived);
        connect(m_camera, &ScanCamera::failed, this, [this](const QString &message) {
            Logger::getInstance().log(QStringLiteral("Scanner: camera error: ") + message);
            closeCamera();
            if (m_open) {
                m_open = false;
                emit canceled();
            }
        });
    }
    if (m_chooser) {
        m_chooser->setParent(this);
        connect(m_chooser, &FileChooser::chosen, this, [this](const QString &path) {
            if (m_open)
                m_pictureReader->readFile(path);
        });
        connect(m_chooser, &FileChooser::canceled, this, [this] {
            if (!m_open)
                return;
            m_open = false;
            emit canceled();
        });
    }
    m_pictureReader = new PictureCodeReader(m_reader, this);
    connect(m_pictureReader, &PictureCodeReader::finished, this, &CodeScanner::pictureRead);
}

CodeScanner::~CodeScanner()
{
    closeCamera();
}

bool CodeScanner::usesCamera() const
{
    return m_camera && m_camera->isAvailable();
}

bool CodeScanner::isSupported() const
{
    return m_reader && (usesCamera() || m_chooser);
}

void CodeScanner::open(const QString &cancelText)
{
    if (m_open || !isSupported())
        return;
    m_open = true;
    // isSupported() has passed, so without a usable camera m_chooser is not null in the else
    // branch.
    if (usesCamera())
        openCamera(cancelText);
    else
        m_chooser->choose(CHOOSER_TITLE);
}

void CodeScanner::openCamera(const QString &cancelText)
{
    auto *view = new KitWidget();
    m_view = view;
    if (QWidget *live = m_camera->view())
        live->setParent(view);
    auto *cancel = new Button(cancelText, view);
    cancel->setStyleName(Theme::BUTTON_CONTENT);
    cancel->setAccessibleName(cancelText);
    m_cancel = cancel;
    connect(cancel, &Button::triggered, this, [this] {
        closeCamera();
        if (!m_open)
            return;
        m_open = false;
        emit canceled();
    });
    // Installed before the resize so that the view's resize events, which place the button and the
    // live view, reach eventFilter().
    view->installEventFilter(this);
    view->resize(PopUpManager::stageSize());
    PopUpManager::addPopUp(view, true, false);
    // The live view covers the stage also when the stage turns.
    m_layer = view->parentWidget();
    if (m_layer)
        m_layer->installEventFilter(this);
    // Qt hides a widget when setParent() is called, so the live view needs an explicit show().
    if (QWidget *live = m_camera->view())
        live->show();
    m_camera->start();
}

bool CodeScanner::eventFilter(QObject *watched, QEvent *event)
{
    // The layer's resize only resizes the view; the view's own resize event then does the layout
    // in the branch below.
    if (watched == m_layer && m_view && event->type() == QEvent::Resize)
        m_view->resize(m_layer->size());
    if (watched == m_view && event->type() == QEvent::Resize) {
        const QRect r = m_view->rect();
        const double s = Model::getInstance().SCALE;
        const int margin = int(32 * s);
        // With SCALE 0.5, a 400 by 800 view and a hint of 30, the margin is 16 and the button is
        // max(30, 48) = 48 high at y 736. The live view gets 800 - 48 - 32 = 720, which leaves one
        // margin of 16 above the button.
        const int h = m_cancel ? qMax(m_cancel->sizeHint().height(), int(96 * s)) : 0;
        if (m_cancel)
            m_cancel->setGeometry(margin, r.height() - margin - h, r.width() - 2 * margin, h);
        if (QWidget *live = m_camera ? m_camera->view() : nullptr; live && live->parentWidget() == m_view)
            live->setGeometry(0, 0, r.width(), qMax(0, r.height() - h - 2 * margin));
    }
    return QObject::eventFilter(watched, event);
}

void CodeScanner::frameArrived(const QImage &frame)
{
    if (!m_open || !m_view)
        return;
    // A frame without a code changes nothing: the session stays open and the next frame is tried.
    const std::optional<CodeReading> code = m_reader->read(frame);
    if (!code)
        return;
    closeCamera();
    m_open = false;
    emit result(code->format, code->text);
}

void CodeScanner::pictureRead(const PictureCodeReader::Outcome &outcome)
{
    if (!m_open)
        return;
    m_open = false;
    if (!outcome.isPicture)
        emit notAPicture();
    else if (!outcome.code)
        emit noCode();
    else
        emit result(outcome.code->format, outcome.code->text);
}

// May be called repeatedly and without a view: the camera is told to stop each time, while the
// pop-up is taken down once, as m_view is null afterwards.
void CodeScanner::closeCamera()
{
    if (m_camera)
        m_camera->stop();
    if (m_view) {
        // The camera keeps its live view; it must not go with the pop-up.
        if (QWidget *live = m_camera ? m_camera->view() : nullptr; live && live->parentWidget() == m_view) {
            live->hide();
            live->setParent(nullptr);
        }
        m_view->removeEventFilter(this);
        if (m_layer)
            m_layer->removeEventFilter(this);
        m_layer = nullptr;
        PopUpManager::removePopUp(m_view, true);
        m_view = nullptr;
    }
}
