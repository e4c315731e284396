/*
 * Shows a modal busy box, a wrapped headline above a spinner, and takes its height from what the
 * two measure. open() makes sure the parts are built, lays them out and puts the box on the pop-up
 * layer; close() takes it off but keeps the object for the next open(). sizeHint() and relayout()
 * repeat the same spacing arithmetic, so a change to one must be made in the other.
 */
#include "components/popups/PleaseWaitPopup.h"

#include "Model.h"
#include "components/LoadingAnimation.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/PopUpManager.h"
#include "kit/TextureAtlas.h"

#include <cmath>

namespace {
constexpr double POPUP_WIDTH = 640;
// The stretchable centre of "button-bg-white", in texture pixels.
const QRect BACKGROUND_GRID(6, 6, 2, 2);

double scale()
{
    // A SCALE of zero or below counts as 1, so the popup cannot collapse to zero width.
    const double s = Model::getInstance().SCALE;
    return s > 0 ? s : 1.0;
}
} // namespace

PleaseWaitPopup::PleaseWaitPopup(QWidget *parent) : KitWidget(parent) {}

void PleaseWaitPopup::initialize()
{
    const Model &model = Model::getInstance();
    setAccessibleName(model.text(QStringLiteral("pleaseWait")));
    m_background = new Image(this);
    const Texture bg = model.atlas ? model.atlas->getTexture(QStringLiteral("button-bg-white")) : Texture();
    if (!bg.isNull())
        m_background->setTexture(bg.withGrid(BACKGROUND_GRID).withScale(scale()));
    m_background->setMaintainAspectRatio(false);
    m_background->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_headline = new Label(model.text(QStringLiteral("pleaseWait")), this);
    m_headline->setStyleName(QStringLiteral("label-popup-headline"));
    m_headline->setAlignment(Qt::AlignHCenter);
    m_spinner = new LoadingAnimation(this);
    for (StyleTarget *t : std::initializer_list<StyleTarget *>{m_background, m_headline, m_spinner})
        t->ensureInitialized();
    m_headline->setWordWrap(true);
    relayout();
}

QSize PleaseWaitPopup::sizeHint() const
{
    const Model &model = Model::getInstance();
    const int width = int(POPUP_WIDTH * scale());
    if (!m_headline)
        return QSize(width, width / 3);
    // With SCALE 1 and GRID_UNIT 40, pad is 20 and inner is 600; a headline 30 high and a spinner
    // 50 high give 20 + 30 + 10 + 50 + 20 = 130.
    const int pad = model.GRID_UNIT / 2;
    const int inner = width - 2 * pad;
    const int spinner = int(std::ceil(m_spinner->reportedSize().height()));
    return QSize(width, pad + m_headline->heightForWidth(inner) + model.GRID_UNIT / 4 + spinner + pad);
}

void PleaseWaitPopup::relayout()
{
    if (!m_headline)
        return;
    const Model &model = Model::getInstance();
    const QSize size = sizeHint();
    const int pad = model.GRID_UNIT / 2;
    const int inner = size.width() - 2 * pad;
    const int headH = m_headline->heightForWidth(inner);
    m_headline->setGeometry(pad, pad, inner, headH);
    const QSizeF spin = m_spinner->reportedSize();
    m_spinner->setGeometry(int((size.width() - spin.width()) / 2), pad + headH + model.GRID_UNIT / 4,
                           int(std::ceil(spin.width())), int(std::ceil(spin.height())));
    m_background->setGeometry(0, 0, size.width(), size.height());
    m_background->lower();
    // A resize can lead back here through resizeEvent(). sizeHint() does not depend on the current
    // size, so the second pass finds the sizes equal and the recursion ends.
    if (this->size() != size)
        resize(size);
}

void PleaseWaitPopup::resizeEvent(QResizeEvent *event)
{
    KitWidget::resizeEvent(event);
    relayout();
}

void PleaseWaitPopup::open()
{
    // Must come before relayout(), which does nothing while the headline is null.
    ensureInitialized();
    if (isShown())
        return;
    relayout();
    PopUpManager::addPopUp(this, true, true);
}

void PleaseWaitPopup::close()
{
    if (isShown())
        PopUpManager::removePopUp(this, false);
}

bool PleaseWaitPopup::isShown() const
{
    return PopUpManager::isPopUp(this);
}

QString PleaseWaitPopup::headline() const
{
    return m_headline ? m_headline->text() : QString();
}
