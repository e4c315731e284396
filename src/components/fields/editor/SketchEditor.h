#pragma once

#include "kit/Kit.h"
#include "utils/XmlUtil.h"

#include <QPointer>
#include <functional>

class Button;
class Callout;
class Header;
class Image;
class Quad;
class ServicePopup;
class StrokeCanvas;

// The full-screen sketch editor, a modal pop-up over the whole stage: black strokes on a white canvas of at
// most 2048 x 2048 under a header with save-and-close on the left and delete on the right. The sketch saved
// before lies under the strokes. Saving renders the canvas alone (its white ground, the earlier sketch and
// the strokes, never the header or a callout above it) into a PNG in the image folder.
class SketchEditor : public KitBase<QWidget>
{
    Q_OBJECT
public:
    static constexpr int MAX_CANVAS = 2048;

    SketchEditor(const XmlElement &data, std::function<void()> callback, QWidget *parent = nullptr);
    ~SketchEditor() override;
    QString styleLookupKey() const override { return QStringLiteral("SketchEditor"); }

    // Adds a new editor for the field as a modal, not centred pop-up over the stage.
    static SketchEditor *open(const XmlElement &data, std::function<void()> callback);

    // The canvas rectangle for a stage of `stage` under a header `headerHeight` high.
    static QRect canvasRect(QSize stage, int headerHeight);
    QRect canvasRect() const;
    bool changes() const { return m_changes; }

    // The header's left button: saves when something was drawn, then leaves the stage.
    void saveAndClose();
    // The confirmation's action: deletes the field's sketch and empties the canvas.
    void deleteSketch();
    // The canvas as it would be saved now.
    QImage renderCanvas();

    Header *header = nullptr;
    Button *saveButton = nullptr;
    Button *deleteButton = nullptr;
    StrokeCanvas *canvas = nullptr;
    // The sketch saved before (shown under the canvas).
    Image *earlier = nullptr;
    Callout *confirmation() const;
    // The popup that reports a failed save (null before one).
    ServicePopup *popup() const;

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void askDelete();

    XmlElement data;
    std::function<void()> callback;
    Quad *m_background = nullptr;
    // The canvas rectangle: white ground, earlier sketch, strokes; the only part that is saved.
    QWidget *m_area = nullptr;
    Quad *m_white = nullptr;
    QPointer<Callout> m_callout;
    QPointer<ServicePopup> m_popup;
    QPointer<QWidget> m_stage;
    bool m_changes = false;
};
