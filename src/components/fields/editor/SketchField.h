#pragma once

#include "components/fields/editor/FormField.h"

#include <QPointer>

class Button;
class Callout;
class Image;
class ImageLoader;
class SketchEditor;

// "sketch": a preview of the field's saved sketch over a note button that opens the sketch editor, and a row
// of two buttons (sketch, delete). It writes no `value` and is never validated.
class SketchField : public FormField
{
    Q_OBJECT
public:
    using FormField::FormField;
    ~SketchField() override;

    // Shows the sketch the element names, or the empty state; the editor's callback.
    void updateImage();
    // Opens the editor for the field (what the sketch and note buttons do).
    SketchEditor *openEditor();
    // The delete confirmation's action.
    void deleteSketch();

    ImageLoader *preview = nullptr;
    Button *noteButton = nullptr;
    Image *frame = nullptr;
    Button *sketchButton = nullptr;
    Button *deleteButton = nullptr;
    Callout *confirmation() const;
    SketchEditor *editor() const;

protected:
    bool event(QEvent *event) override;
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;

private:
    void askDelete();
    int buttonHeight() const;

    QPointer<Callout> m_callout;
    QPointer<SketchEditor> m_editor;
};
