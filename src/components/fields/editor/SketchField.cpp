/*
 * Stacks a preview picture over a note button, with a row of sketch and delete buttons below. The
 * element's `imageFileName` decides which layer shows: updateImage() reads it at the end of
 * initialize() and again when the editor runs its callback. The note and sketch buttons both lead
 * to openEditor(), while delete asks through a callout before deleteSketch() runs. contentHeight()
 * and layoutContent() add up the same heights separately, so a change to one needs the same change
 * in the other.
 */
#include "components/fields/editor/SketchField.h"

#include "Model.h"
#include "Theme.h"
#include "components/fields/editor/FieldPicture.h"
#include "components/fields/editor/SketchEditor.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/Image.h"
#include "kit/ImageLoader.h"
#include "kit/TextureAtlas.h"

#include <QEvent>
#include <QUrl>

SketchField::~SketchField()
{
    // An open callout points at deleteButton, which is destroyed with this field's children after
    // this body. The QPointer is null when the callout has already gone.
    if (m_callout)
        m_callout->close();
}

void SketchField::initialize()
{
    FormField::initialize();
    const double s = model->SCALE;
    const QString caption = accessibleFieldName();
    // Puts the field's name before the action, so that a screen reader can tell the buttons of
    // several fields apart: "Plan" and "Sketch" give "Plan: Sketch", and without a caption just
    // "Sketch".
    auto named = [&](const QString &action) {
        return caption.isEmpty() ? action : caption + QStringLiteral(": ") + action;
    };

    noteButton = new Button(QString(), this);
    noteButton->setStyleName(Theme::BUTTON_SKETCH);
    if (model->atlas)
        noteButton->setIcon(model->atlas->getTexture(QStringLiteral("icon_note_128")).withScale(s),
                            model->theme ? model->theme->COLOR_EDITOR_ICON : 0x003A6C);
    noteButton->setAccessibleName(named(QStringLiteral("Sketch")));
    connect(noteButton, &Button::triggered, this, &SketchField::openEditor);

    // Above the note button but transparent for touches, so a tap on the picture opens the editor.
    preview = new ImageLoader(this);
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview->setSmoothing(true);

    frame = new Image(this);
    if (model->atlas)
        frame->setTexture(
            model->atlas->getTexture(QStringLiteral("shade")).withGrid(QRect(10, 10, 12, 12)).withScale(s));
    // The atlas draws white artwork; the frame takes the labels' grey so it shows on the white page.
    frame->setTint(model->theme ? model->theme->COLOR_EDITOR_LABEL : 0x5C5D5E);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stays hidden until layoutContent() has given it a place around the picture.
    frame->hide();

    const quint32 tint = model->theme ? model->theme->COLOR_BUTTON_FIELD_TEXT : 0x034266;
    auto fieldButton = [&](const QString &text, const char *icon) {
        auto *b = new Button(text, this);
        b->setStyleName(Theme::BUTTON_FIELD);
        if (model->atlas)
            b->setIcon(model->atlas->getTexture(QLatin1String(icon)), tint);
        b->setIconSize(QSizeF(48 * s, 48 * s));
        b->setAccessibleName(named(text));
        return b;
    };
    sketchButton = fieldButton(model->text(QStringLiteral("tosketch")), "icon_note_64");
    deleteButton = fieldButton(model->text(QStringLiteral("delet")), "icon_delete_64");
    connect(sketchButton, &Button::triggered, this, &SketchField::openEditor);
    connect(deleteButton, &Button::triggered, this, &SketchField::askDelete);
    // Needs preview and noteButton, so it comes after both. The geometry update follows because
    // contentHeight() can only count the button row once the buttons exist.
    updateImage();
    updateGeometry();
}

void SketchField::updateImage()
{
    if (!preview)
        return;
    if (!Xml::childText(data.node(), "imageFileName").isEmpty()) {
        // A name whose file is gone leaves the preview as it was.
        if (FieldPicture::exists(data.node())) {
            preview->setSource(QUrl::fromLocalFile(FieldPicture::path(data.node())));
            // Alpha 0 instead of hide(): a hidden widget gets no mouse events, and a tap that
            // passes through the preview must still land on this button.
            Kit::setAlpha(noteButton, 0);
            noteButton->update();
        }
        return;
    }
    preview->clearSource();
    Kit::setAlpha(noteButton, 1);
    noteButton->update();
}

SketchEditor *SketchField::openEditor()
{
    // One editor at a time: while it is open, further taps get the same one. The QPointer turns
    // null when the editor is destroyed, and the next tap opens a new one.
    if (m_editor)
        return m_editor;
    // The destructor does not close the editor, so the callback may run after this field is gone;
    // the guarded pointer then makes it do nothing.
    QPointer<SketchField> self(this);
    m_editor = SketchEditor::open(data, [self] {
        if (self)
            self->updateImage();
    });
    return m_editor;
}

void SketchField::askDelete()
{
    if (m_callout)
        return;
    auto *confirm = new Button(model->text(QStringLiteral("delet")));
    confirm->setStyleName(Theme::BUTTON_DELETE);
    if (model->atlas)
        confirm->setIcon(model->atlas->getTexture(QStringLiteral("icon_delete_64")));
    confirm->setIconSize(QSizeF(48 * model->SCALE, 48 * model->SCALE));
    confirm->setMinWidth(420 * model->SCALE);
    confirm->setAccessibleName(model->text(QStringLiteral("delet")));
    connect(confirm, &Button::triggered, this, [this] {
        if (m_callout)
            m_callout->close();
        deleteSketch();
    });
    // The confirm button was made without a parent. When no callout comes back, nothing has taken
    // it over and it is deleted here.
    m_callout = Callout::show(confirm, deleteButton, Callout::Any);
    if (!m_callout)
        delete confirm;
}

void SketchField::deleteSketch()
{
    if (Xml::childText(data.node(), "imageFileName").isEmpty())
        return;
    FieldPicture::remove(data.node());
    // The empty state is set directly and not through updateImage(), so it does not depend on what
    // the element names after the removal.
    preview->clearSource();
    Kit::setAlpha(noteButton, 1);
    noteButton->update();
}

int SketchField::buttonHeight() const
{
    return sketchButton ? qMax(sketchButton->sizeHint().height(), deleteButton->sizeHint().height()) : 0;
}

int SketchField::contentHeight(int width) const
{
    if (!preview)
        return 0;
    // With SCALE 1, GRID_UNIT 40, buttons 60 high and a width of 800, this is 4 + 600 (a 4:3
    // picture) + 20 + 60 = 684.
    return int(4 * model->SCALE) + int(width * 0.75) + model->GRID_UNIT / 2 + buttonHeight();
}

void SketchField::layoutContent(const QRect &area)
{
    if (!preview)
        return;
    const int w = area.width();
    const int top = area.y() + int(4 * model->SCALE);
    const QRect pic(area.x(), top, w, int(w * 0.75));
    preview->setGeometry(pic);
    noteButton->setGeometry(pic);
    const int f = int(8 * model->SCALE);
    frame->setGeometry(pic.adjusted(-f, -f, f, f));
    frame->show();
    // Created after the preview and the note button, the frame would otherwise lie on top of them;
    // lowered, it shows as a rim around the picture.
    frame->lower();
    const int gap = model->GRID_UNIT / 2;
    // QRect::bottom() and right() name the last pixel inside the rectangle, hence the + 1 here and
    // for the delete button.
    const int y = pic.bottom() + 1 + gap;
    const int bw = (w - gap) / 2;
    const int bh = buttonHeight();
    sketchButton->setGeometry(area.x(), y, bw, bh);
    // Placed from the right edge so the row ends flush with the picture. A width of 801 and a gap
    // of 20 give two buttons of 390, and the odd pixel widens the gap to 21.
    deleteButton->setGeometry(area.right() + 1 - bw, y, bw, bh);
}

Callout *SketchField::confirmation() const
{
    return m_callout;
}

SketchEditor *SketchField::editor() const
{
    return m_editor;
}

bool SketchField::event(QEvent *e)
{
    // A child that is styled later changes its size: the page must ask for the field's height again.
    if (e->type() == QEvent::LayoutRequest)
        updateGeometry();
    return FormField::event(e);
}
