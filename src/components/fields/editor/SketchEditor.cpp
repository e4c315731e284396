/*
 * Runs a stage-sized popup in which a sketch is drawn and then stored as one picture for the field
 * element. open() sizes the editor and adds it to the pop-up layer; resizeEvent() finds the parent
 * there and follows its size through an event filter. White ground, earlier picture and strokes
 * are stacked in one area, and that area is what gets rendered. Strokes only mark the sketch as
 * changed: writing waits for saveAndClose(), which keeps the editor open when storing fails. The
 * callback follows a save attempt or the deletion of a named picture.
 */
#include "components/fields/editor/SketchEditor.h"

#include "Model.h"
#include "Theme.h"
#include "components/fields/editor/FieldPicture.h"
#include "components/popups/ServicePopup.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/Header.h"
#include "kit/Image.h"
#include "kit/KitRender.h"
#include "kit/KitWidget.h"
#include "kit/PopUpManager.h"
#include "kit/Quad.h"
#include "kit/StrokeCanvas.h"
#include "kit/TextureAtlas.h"

#include <QEvent>

SketchEditor::SketchEditor(const XmlElement &data, std::function<void()> callback, QWidget *parent)
    : KitBase<QWidget>(parent), data(data), callback(std::move(callback))
{
}

SketchEditor::~SketchEditor()
{
    // The canvas is deleted by the base class, after the members of this class are gone. A signal
    // sent at that point would run the stroke lambda on them.
    if (canvas)
        disconnect(canvas, nullptr, this, nullptr);
    if (m_callout)
        m_callout->close();
    // The popup sits on the pop-up layer, no longer among the editor's children.
    if (m_popup) {
        m_popup->remove();
        delete m_popup.data();
    }
}

SketchEditor *SketchEditor::open(const XmlElement &data, std::function<void()> callback)
{
    auto *editor = new SketchEditor(data, std::move(callback));
    // Takes the stage's size up front; later changes arrive through eventFilter().
    editor->resize(PopUpManager::stageSize());
    PopUpManager::addPopUp(editor, true, false);
    return editor;
}

QRect SketchEditor::canvasRect(QSize stage, int headerHeight)
{
    // A header taller than the stage leaves a space of 0, not a negative height.
    const int space = qMax(0, stage.height() - headerHeight);
    const bool wide = stage.width() > MAX_CANVAS;
    const bool high = space > MAX_CANVAS;
    // Each axis is treated separately: centred when there is more room than MAX_CANVAS, filled
    // otherwise. If MAX_CANVAS were 1000, a stage of 1400 by 900 with a header of 100 would give x
    // 200, y 100 and a size of 1000 by 800.
    return QRect(wide ? stage.width() / 2 - MAX_CANVAS / 2 : 0,
                 high ? space / 2 - MAX_CANVAS / 2 + headerHeight : headerHeight,
                 wide ? MAX_CANVAS : stage.width(), high ? MAX_CANVAS : space);
}

QRect SketchEditor::canvasRect() const
{
    return m_area ? m_area->geometry() : QRect();
}

void SketchEditor::initialize()
{
    Model &m = Model::getInstance();
    const double s = m.SCALE;
    m_background = new Quad(this);
    m_background->setColor(0xE8E8E8);

    // Holds just what belongs in the picture, so rendering it leaves out the header and the grey
    // background. Its children stack in creation order, with the strokes on top.
    m_area = new KitWidget(this);
    m_white = new Quad(m_area);
    m_white->setColor(0xFFFFFF);
    earlier = new Image(m_area);
    // Unscaled and anchored top left, because the sketch is saved at one pixel per unit and has to
    // reappear where it was drawn.
    earlier->setScaleMode(Image::ScaleMode::None);
    earlier->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    earlier->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Read at once rather than later: a save right after opening must hold the earlier sketch.
    if (FieldPicture::exists(data.node()))
        earlier->setTexture(Kit::readTexture(FieldPicture::path(data.node()), nullptr));
    canvas = new StrokeCanvas(m_area);
    canvas->setLineColor(0x000000);
    canvas->setLineThickness(6 * s);
    canvas->setAccessibleName(m.text(QStringLiteral("sketch")));
    // Marked at the start of a stroke, so one still being drawn when the user saves already counts
    // as a change.
    connect(canvas, &StrokeCanvas::strokeStarted, this, [this] { m_changes = true; });

    header = new Header(this);
    header->setTitle(m.text(QStringLiteral("sketch")));
    const quint32 tint = m.theme ? m.theme->COLOR_HEADER_TEXT : 0x034266;
    auto headerButton = [&](const QString &label, const QString &style, const char *icon) {
        auto *b = new Button(label);
        b->setStyleName(style);
        if (m.atlas)
            b->setIcon(m.atlas->getTexture(QLatin1String(icon)), tint);
        b->setIconSize(QSizeF(m.ICON_SIZE_HEADER, m.ICON_SIZE_HEADER));
        b->setAccessibleName(label);
        return b;
    };
    saveButton =
        headerButton(m.text(QStringLiteral("save")) + QStringLiteral(" & ") + m.text(QStringLiteral("close")),
                     Theme::BUTTON_HEADER_BACK, "icon_arrow_left_64");
    deleteButton = headerButton(m.text(QStringLiteral("delet")), Theme::BUTTON_HEADER, "icon_delete_64");
    header->setLeftItems({saveButton});
    header->setRightItems({deleteButton});
    connect(saveButton, &Button::triggered, this, &SketchEditor::saveAndClose);
    connect(deleteButton, &Button::triggered, this, &SketchEditor::askDelete);
    // A resize that came before the header existed was ignored by relayout(), so the first real
    // placing happens here.
    relayout();
}

bool SketchEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Follows the stage while open.
    if (watched == m_stage && event->type() == QEvent::Resize)
        resize(m_stage->size());
    return KitBase<QWidget>::eventFilter(watched, event);
}

void SketchEditor::resizeEvent(QResizeEvent *event)
{
    KitBase<QWidget>::resizeEvent(event);
    // The editor is created without a parent, so the stage is picked up at the first resize that
    // finds one. If the parent changes, the filter moves to the new one and the old stage is no
    // longer watched.
    if (QWidget *stage = parentWidget(); stage && stage != m_stage) {
        if (m_stage)
            m_stage->removeEventFilter(this);
        m_stage = stage;
        m_stage->installEventFilter(this);
    }
    relayout();
}

void SketchEditor::relayout()
{
    // The header is created after the other widgets placed here, so its presence means that they
    // exist too.
    if (!header)
        return;
    const QSize stage = size();
    m_background->setGeometry(rect());
    const int hh = header->sizeHint().height();
    header->setGeometry(0, 0, stage.width(), hh);
    const QRect r = canvasRect(stage, hh);
    m_area->setGeometry(r);
    // The layers are children of m_area, so their rectangle starts at 0, 0 wherever the area lies
    // on the stage.
    const QRect inside(QPoint(0, 0), r.size());
    m_white->setGeometry(inside);
    earlier->setGeometry(inside);
    canvas->setGeometry(inside);
    header->raise();
}

void SketchEditor::askDelete()
{
    // One confirmation at a time; the guarded pointer becomes null when the callout is deleted.
    if (m_callout)
        return;
    Model &m = Model::getInstance();
    auto *confirm = new Button(m.text(QStringLiteral("delet")));
    confirm->setStyleName(Theme::BUTTON_DELETE);
    if (m.atlas)
        confirm->setIcon(m.atlas->getTexture(QStringLiteral("icon_delete_64")));
    confirm->setIconSize(QSizeF(48 * m.SCALE, 48 * m.SCALE));
    confirm->setMinWidth(420 * m.SCALE);
    confirm->setAccessibleName(m.text(QStringLiteral("delet")));
    confirm->resize(int(420 * m.SCALE), confirm->sizeHint().height());
    connect(confirm, &Button::triggered, this, [this] {
        if (m_callout)
            m_callout->close();
        deleteSketch();
    });
    m_callout = Callout::show(confirm, deleteButton, Callout::Any);
    // The button has no parent and, without a callout, no other owner.
    if (!m_callout)
        delete confirm;
}

void SketchEditor::deleteSketch()
{
    // With no stored picture there is nothing to remove or report, but the layers below are
    // emptied in either case, so unsaved strokes go too.
    if (!Xml::childText(data.node(), "imageFileName").isEmpty()) {
        FieldPicture::remove(data.node());
        if (callback)
            callback();
    }
    canvas->clear();
    earlier->setTexture(Texture());
    // With the mark cleared, saveAndClose() merely closes and does not store a blank picture after
    // a deletion.
    m_changes = false;
}

QImage SketchEditor::renderCanvas()
{
    // The canvas rectangle alone, opaque, one pixel per stage unit.
    return Kit::renderToImage(m_area, 1.0, Qt::white);
}

void SketchEditor::saveAndClose()
{
    // An unchanged sketch is neither rendered nor stored, and the callback is not called.
    if (m_changes) {
        // A stroke still under way has to end before the area is rendered below.
        canvas->endStroke();
        QString why;
        const bool saved =
            FieldPicture::storePng(data.node(), renderCanvas(), QStringLiteral("SketchEditor"), &why);
        // Runs after a failed save as well, so the receiver cannot take the call as proof of a
        // stored picture.
        if (callback)
            callback();
        if (!saved) {
            // The drawing stays open: closing now would drop it.
            if (!m_popup)
                m_popup = new ServicePopup(this);
            m_popup->showError(Model::getInstance().text(QStringLiteral("error")),
                               QStringLiteral("The sketch could not be saved: ") + why);
            // m_changes stays set, so pressing the button again makes another attempt to store the
            // sketch.
            return;
        }
    }
    // The filter comes off first, so that a stage resize no longer reaches an editor that is being
    // closed.
    if (m_stage)
        m_stage->removeEventFilter(this);
    PopUpManager::removePopUp(this, true);
}

Callout *SketchEditor::confirmation() const
{
    return m_callout;
}

ServicePopup *SketchEditor::popup() const
{
    return m_popup;
}
