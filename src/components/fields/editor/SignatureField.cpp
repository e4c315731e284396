/*
 * Turns strokes on a pad inside the page into a stored picture. The pad stacks a ground, the
 * picture read at start and the stroke canvas, and strokeFinished() renders and stores that whole
 * stack. The start and end of a stroke bracket a scroll lock on the page and the paging container,
 * which the destructor releases as well. Finished scrolls and page resizes lead to
 * checkAvailability(), which lets touches through to the page unless the pad is fully in view.
 * That check depends on the m_padHeight set by layoutContent().
 */
#include "components/fields/editor/SignatureField.h"

#include "Model.h"
#include "Theme.h"
#include "components/fields/editor/FieldPicture.h"
#include "components/pages/BasePage.h"
#include "components/popups/ServicePopup.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/Image.h"
#include "kit/KitRender.h"
#include "kit/KitWidget.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PopUpManager.h"
#include "kit/Quad.h"
#include "kit/StrokeCanvas.h"
#include "kit/TextureAtlas.h"

#include <QEvent>

SignatureField::SignatureField(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                               PagingScrollContainer *pagingContainer, BasePage *page, QWidget *parent)
    : FormField(data, std::move(getValidatorByFieldID), parent), m_pagingContainer(pagingContainer),
      m_page(page)
{
}

SignatureField::~SignatureField()
{
    // The canvas outlives this part of the field by a moment; its last signals must not reach it.
    if (canvas)
        disconnect(canvas, nullptr, this, nullptr);
    // The page is held by a guarded pointer, so one that was destroyed before the field reads as
    // null and is skipped.
    if (m_page) {
        disconnect(m_page, nullptr, this, nullptr);
        m_page->removeEventFilter(this);
    }
    // A field that goes mid-stroke must not leave the page locked.
    lockScrolling(false);
    if (m_callout)
        m_callout->close();
    // The popup has no parent, so it is taken down and deleted here.
    if (m_popup) {
        m_popup->remove();
        delete m_popup.data();
    }
}

int SignatureField::padHeightFor(int width, int stageHeight)
{
    const int h = int(width * 0.75);
    // A stage height of 0 means unknown and sets no cap. Width 800 gives 600, but on a stage 1000
    // high the pad stops at 500.
    return stageHeight > 0 ? qMin(h, stageHeight / 2) : h;
}

int SignatureField::stageHeight() const
{
    const QSize stage = PopUpManager::stageSize();
    if (!stage.isEmpty())
        return stage.height();
    // The window stands in while there is no stage size; a 0 from here lifts the cap in
    // padHeightFor().
    return window() ? window()->height() : 0;
}

void SignatureField::initialize()
{
    FormField::initialize();
    const double s = model->SCALE;
    const QString caption = accessibleFieldName();

    // Siblings stack in the order they are created: the ground lowest, the earlier picture over
    // it, the strokes on top. The saved picture shows them in the same order.
    pad = new KitWidget(this);
    m_ground = new Quad(pad);
    m_ground->setColor(PAD_COLOR);
    earlier = new Image(pad);
    // Neither scaled nor centred: the pad is saved at scale 1.0, so the top left corner puts the
    // old strokes back where they were drawn. Fitting the picture could shift or blur them a
    // little more with each save.
    earlier->setScaleMode(Image::ScaleMode::None);
    earlier->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    earlier->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Read at once: the first stroke's save must already hold the earlier signature.
    if (FieldPicture::exists(data.node()))
        earlier->setTexture(Kit::readTexture(FieldPicture::path(data.node()), nullptr));
    canvas = new StrokeCanvas(pad);
    canvas->setLineColor(0x000000);
    canvas->setLineThickness(6 * s);
    canvas->setAccessibleName(caption.isEmpty() ? QStringLiteral("Sign")
                                                : caption + QStringLiteral(": Sign"));
    connect(canvas, &StrokeCanvas::strokeStarted, this, &SignatureField::strokeStarted);
    connect(canvas, &StrokeCanvas::strokeFinished, this, &SignatureField::strokeFinished);

    const QString del = model->text(QStringLiteral("delet"));
    deleteButton = new Button(del, this);
    deleteButton->setStyleName(Theme::BUTTON_FIELD);
    if (model->atlas)
        deleteButton->setIcon(model->atlas->getTexture(QStringLiteral("icon_delete_64")),
                              model->theme ? model->theme->COLOR_BUTTON_FIELD_TEXT : 0x034266);
    deleteButton->setIconSize(QSizeF(48 * s, 48 * s));
    deleteButton->setAccessibleName(caption.isEmpty() ? del : caption + QStringLiteral(": ") + del);
    connect(deleteButton, &Button::triggered, this, &SignatureField::askDelete);

    if (m_page) {
        connect(m_page, &ScrollContainer::scrollCompleted, this, &SignatureField::checkAvailability);
        // The pages ask again whenever their size changes.
        m_page->installEventFilter(this);
    }
    // The content exists now: layouts must ask for the height again.
    updateGeometry();
}

bool SignatureField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Resize)
        checkAvailability();
    return FormField::eventFilter(watched, event);
}

void SignatureField::checkAvailability()
{
    if (!canvas || !m_page)
        return;
    QWidget *stage = window();
    const int padTop = pad->mapTo(stage, QPoint(0, 0)).y();
    const int padBottom = padTop + m_padHeight;
    const int bandTop = m_page->mapTo(stage, QPoint(0, 0)).y();
    const int bandBottom = bandTop + m_page->height();
    // Both ranges are in window coordinates, and touching the edge still counts as inside. In a
    // band from 100 to 900, a pad from 300 to 700 takes touches, while one from 600 to 1000 does
    // not.
    const bool inside = padTop >= bandTop && padBottom <= bandBottom;
    // A pad that is drawn on keeps its touch until the stroke ends.
    if (!inside && canvas->isDrawing())
        return;
    // The strokes stay in view; only the touches go through to the page.
    canvas->setAttribute(Qt::WA_TransparentForMouseEvents, !inside);
}

// Availability is stored nowhere but in this attribute of the canvas, so code that changes the
// attribute changes the answer.
bool SignatureField::isAvailable() const
{
    return canvas && !canvas->testAttribute(Qt::WA_TransparentForMouseEvents);
}

void SignatureField::lockScrolling(bool locked)
{
    // m_locked tells whether this field holds the lock. The destructor can therefore release
    // unconditionally without undoing a lock that this field did not set.
    if (locked == m_locked)
        return;
    m_locked = locked;
    if (m_pagingContainer)
        m_pagingContainer->setHorizontalScrollLocked(locked);
    if (m_page)
        m_page->setVerticalScrollLocked(locked);
}

void SignatureField::strokeStarted()
{
    lockScrolling(true);
}

void SignatureField::strokeFinished()
{
    // Scrolling comes back whatever the save does.
    const QImage picture = renderPad();
    QString why;
    const bool saved = FieldPicture::storePng(data.node(), picture, QStringLiteral("SignatureField"), &why);
    // Released before the result is looked at, so the error popup comes up with scrolling already
    // restored.
    lockScrolling(false);
    if (!saved) {
        if (!m_popup)
            m_popup = new ServicePopup();
        m_popup->showError(model->text(QStringLiteral("error")),
                           QStringLiteral("The signature could not be saved: ") + why);
    }
}

QImage SignatureField::renderPad()
{
    // The pad alone, opaque, one pixel per stage unit.
    return Kit::renderToImage(pad, 1.0, Qt::white);
}

void SignatureField::askDelete()
{
    // Another click on the button does nothing while the confirmation is open.
    if (m_callout)
        return;
    const QString del = model->text(QStringLiteral("delet"));
    auto *confirm = new Button(del);
    confirm->setStyleName(Theme::BUTTON_DELETE);
    if (model->atlas)
        confirm->setIcon(model->atlas->getTexture(QStringLiteral("icon_delete_64")));
    confirm->setIconSize(QSizeF(48 * model->SCALE, 48 * model->SCALE));
    confirm->setMinWidth(420 * model->SCALE);
    confirm->setAccessibleName(del);
    connect(confirm, &Button::triggered, this, [this] {
        if (m_callout)
            m_callout->close();
        clearPad();
    });
    m_callout = Callout::show(confirm, deleteButton, Callout::Any);
    // With no callout to take it, the parentless button would leak.
    if (!m_callout)
        delete confirm;
}

// Both layers have to be emptied along with the file. Strokes or an earlier picture left on the
// pad would be rendered into the next save and bring the deleted signature back.
void SignatureField::clearPad()
{
    FieldPicture::remove(data.node());
    canvas->clear();
    earlier->setTexture(Texture());
}

int SignatureField::contentHeight(int width) const
{
    if (!pad)
        return 0;
    // Has to match layoutContent(), including the half grid unit between pad and button. With
    // width 800, stage height 1000, GRID_UNIT 80 and a button of 60, the sum is 500 + 40 + 60 =
    // 600.
    return padHeightFor(width, stageHeight()) + model->GRID_UNIT / 2 + deleteButton->sizeHint().height();
}

void SignatureField::layoutContent(const QRect &area)
{
    if (!pad)
        return;
    const int w = area.width();
    m_padHeight = padHeightFor(w, stageHeight());
    pad->setGeometry(area.x(), area.y(), w, m_padHeight);
    // One rectangle in the pad's own coordinates serves all three layers, so old and new strokes
    // share an origin and the ground covers the whole render.
    const QRect inside(0, 0, w, m_padHeight);
    m_ground->setGeometry(inside);
    earlier->setGeometry(inside);
    canvas->setGeometry(inside);
    const int bw = w / 2;
    // The button takes the right half and ends flush with the area. For x 0 and width 301, it is
    // 150 wide and starts at 151.
    deleteButton->setGeometry(area.right() + 1 - bw, area.y() + m_padHeight + model->GRID_UNIT / 2, bw,
                              deleteButton->sizeHint().height());
}

Callout *SignatureField::confirmation() const
{
    return m_callout;
}

ServicePopup *SignatureField::popup() const
{
    return m_popup;
}

bool SignatureField::event(QEvent *e)
{
    // A child that is styled later changes its size: the page must ask for the field's height again.
    if (e->type() == QEvent::LayoutRequest)
        updateGeometry();
    return FormField::event(e);
}
