/*
 * Builds the preview, frame and button row that picture fields share and places them by fixed
 * proportions. initialize() creates the children from the bottom up and hands the preview to an
 * ImageController working on the same field element. Buttons made with addRowButton() are
 * collected in m_row; contentHeight() and layoutContent() both measure that list, so their
 * formulas have to stay in step. At most one callout is tracked at a time, and the destructor
 * closes it.
 */
#include "components/fields/editor/PictureField.h"

#include "Model.h"
#include "Theme.h"
#include "controller/ImageController.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/ImageLoader.h"
#include "kit/TextureAtlas.h"

PictureField::PictureField(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                           UpdateActivePages updateActivePages, QWidget *parent)
    : FormField(data, std::move(getValidatorByFieldID), parent),
      updateActivePages(std::move(updateActivePages))
{
}

PictureField::~PictureField()
{
    // A callout left open must not point at a control that is gone.
    closeCallout();
}

void PictureField::initialize()
{
    FormField::initialize();
    buildPreviewBase();
    thumbImageLoader = new ImageLoader(this);
    thumbImageLoader->setScaleMode(Image::ScaleMode::ShowAll);
    thumbImageLoader->setSmoothing(true);
    // Mouse events pass through the thumbnail, and the frame below, to whatever buildPreviewBase()
    // has put beneath them.
    thumbImageLoader->setAttribute(Qt::WA_TransparentForMouseEvents);
    thumbImageLoader->setAccessibleName(accessibleAction(QStringLiteral("Preview")));
    frame = new Image(this);
    if (model->atlas) {
        const Texture shade = model->atlas->getTexture(QStringLiteral("shade"));
        if (!shade.isNull())
            frame->setTexture(shade.withGrid(QRect(10, 10, 12, 12)).withScale(model->SCALE));
    }
    frame->setMaintainAspectRatio(false);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageController = new ImageController(data, thumbImageLoader, updateActivePages, this);
}

Callout *PictureField::openCallout() const
{
    return m_callout.data();
}

QString PictureField::accessibleAction(const QString &action) const
{
    const QString name = accessibleFieldName();
    return name.isEmpty() ? action : name + QStringLiteral(": ") + action;
}

// The order of calls is the order on screen, left to right, because layoutContent() walks m_row
// from its start.
Button *PictureField::addRowButton(const QString &text, const char *icon, const QString &action)
{
    auto *b = new Button(text, this);
    b->setStyleName(Theme::BUTTON_FIELD);
    const quint32 tint = model->theme ? model->theme->COLOR_BUTTON_FIELD_TEXT : 0x034266;
    if (model->atlas)
        b->setIcon(model->atlas->getTexture(QLatin1String(icon)), tint);
    b->setIconSize(QSizeF(40 * model->SCALE, 40 * model->SCALE));
    b->setAccessibleName(accessibleAction(action));
    // Styled now, so that the row is measured at its themed height.
    b->ensureInitialized();
    m_row.append(b);
    return b;
}

// Unlike a row button, this one has no parent and is not in m_row, so the caller owns it until it
// becomes part of a callout's content.
Button *PictureField::calloutButton(const QString &text, const char *icon, const QString &style, quint32 tint,
                                    const QString &action)
{
    auto *b = new Button(text);
    b->setStyleName(style);
    if (model->atlas)
        b->setIcon(model->atlas->getTexture(QLatin1String(icon)), tint);
    b->setIconSize(QSizeF(40 * model->SCALE, 40 * model->SCALE));
    b->setIconPosition(Button::IconPosition::Left);
    b->setAccessibleName(accessibleAction(action));
    b->ensureInitialized();
    return b;
}

void PictureField::showCallout(QWidget *content, QWidget *origin)
{
    closeCallout();
    // The callout deletes its content when it closes.
    m_callout = Callout::show(content, origin);
    // Without a callout nothing else would free the content, so the caller gives it up in either
    // case.
    if (!m_callout)
        delete content;
}

void PictureField::closeCallout()
{
    // The guarded pointer reads as null once a callout has been deleted by itself, so close() is
    // not called on a dead object.
    if (m_callout)
        m_callout->close();
    m_callout = nullptr;
}

int PictureField::contentHeight(int width) const
{
    int rowH = 0;
    for (Button *b : m_row)
        rowH = qMax(rowH, b->sizeHint().height());
    // The gap counts only when there are buttons. At width 400, with GRID_UNIT 80 and a tallest
    // button of 50, the height is 300 + 10 + 50 = 360.
    return width * 3 / 4 + (rowH > 0 ? model->GRID_UNIT / 8 + rowH : 0);
}

void PictureField::layoutContent(const QRect &area)
{
    m_previewArea = QRect(area.x(), area.y(), area.width(), area.width() * 3 / 4);
    if (thumbImageLoader)
        thumbImageLoader->setGeometry(m_previewArea);
    if (frame) {
        frame->setGeometry(m_previewArea);
        // Raised at each layout so that it stays above the thumbnail and above siblings created
        // after it.
        frame->raise();
    }
    // Past this point n is at least 1, which the division by n below relies on.
    if (m_row.isEmpty())
        return;
    int rowH = 0;
    for (Button *b : std::as_const(m_row))
        rowH = qMax(rowH, b->sizeHint().height());
    const int y = m_previewArea.bottom() + 1 + model->GRID_UNIT / 8;
    const int gap = model->GRID_UNIT / 8;
    const int n = int(m_row.size());
    const int w = (area.width() - gap * (n - 1)) / n;
    // The last button also takes the pixels lost in the division. For x 0, width 102, gap 5 and
    // three buttons, w is 30, the buttons start at 0, 35 and 70, and the last is 32 wide, ending
    // flush with the area.
    for (int i = 0; i < n; ++i)
        m_row.at(i)->setGeometry(area.x() + i * (w + gap), y,
                                 i == n - 1 ? area.right() + 1 - (area.x() + i * (w + gap)) : w, rowH);
}
