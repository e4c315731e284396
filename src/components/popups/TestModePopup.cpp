/*
 * Builds a fixed warning of headline, text and OK button, stacked in one column. initialize()
 * creates and styles the parts, then calls relayout() once, which positions them and stores the
 * total size for sizeHint(). Later resizes only stretch the background, so the texts and SCALE in
 * force at initialization decide the layout. Pressing OK disposes the popup, so an owner must not
 * keep using its pointer afterwards.
 */
#include "components/popups/TestModePopup.h"

#include "Model.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/PopUpManager.h"
#include "kit/TextureAtlas.h"

namespace {
constexpr double POPUP_WIDTH = 640;
constexpr double TEXT_GAP = 4;
const QRect BACKGROUND_GRID(6, 6, 2, 2);
} // namespace

TestModePopup::TestModePopup(QWidget *parent) : KitWidget(parent) {}

TestModePopup::~TestModePopup() = default;

void TestModePopup::initialize()
{
    const Model &model = Model::getInstance();
    const double scale = model.SCALE > 0 ? model.SCALE : 1.0;
    setAccessibleName(QStringLiteral("test mode warning"));

    m_background = new Image(this);
    const Texture bg = model.atlas ? model.atlas->getTexture(QStringLiteral("button-bg-white")) : Texture();
    if (!bg.isNull())
        m_background->setTexture(bg.withGrid(BACKGROUND_GRID).withScale(scale));
    m_background->setMaintainAspectRatio(false);
    m_background->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_headline = new Label(model.text(QStringLiteral("warning")) + QStringLiteral(":"), this);
    m_headline->setStyleName(QStringLiteral("label-popup-headline"));
    m_text = new Label(model.text(QStringLiteral("testModeWarning")), this);
    m_text->setStyleName(QStringLiteral("label-popup-text"));
    m_ok = new Button(model.text(QStringLiteral("ok")), this);
    m_ok->setAccessibleName(m_ok->label());
    connect(m_ok, &Button::triggered, this, &TestModePopup::pressOk);

    for (StyleTarget *t : std::initializer_list<StyleTarget *>{m_background, m_headline, m_text, m_ok})
        t->ensureInitialized();
    // Wrapping is switched on before relayout(), which measures both labels at the inner width.
    m_text->setWordWrap(true);
    m_headline->setWordWrap(true);
    relayout();
}

void TestModePopup::relayout()
{
    const Model &model = Model::getInstance();
    const double scale = model.SCALE > 0 ? model.SCALE : 1.0;
    const int width = int(POPUP_WIDTH * scale);
    // The prompt card's spacing: padding and gap half a grid unit, the text group 4 x SCALE apart.
    const int pad = model.GRID_UNIT / 2;
    const int inner = width - 2 * pad;
    // With SCALE 1 and GRID_UNIT 40, y starts at 20. A headline 30 high puts the text at 54, a
    // text 60 high puts the button at 134, and a button 44 high ends the card at 198.
    int y = pad;
    const int headH = m_headline->heightForWidth(inner);
    m_headline->setGeometry(pad, y, inner, headH);
    y += headH + int(TEXT_GAP * scale);
    const int textH = m_text->heightForWidth(inner);
    m_text->setGeometry(pad, y, inner, textH);
    y += textH + pad;
    const int okH = m_ok->sizeHint().height();
    m_ok->setGeometry(pad, y, inner, okH);
    y += okH + pad;
    m_contentSize = QSize(width, y);
    updateGeometry();
    resize(m_contentSize);
    m_background->setGeometry(rect());
    m_background->lower();
}

QSize TestModePopup::sizeHint() const
{
    // A default QSize is invalid, so until the first relayout() the estimate below is used, 640 x
    // 320 at SCALE 1.
    if (m_contentSize.isValid())
        return m_contentSize;
    const double scale = Model::getInstance().SCALE > 0 ? Model::getInstance().SCALE : 1.0;
    return QSize(int(POPUP_WIDTH * scale), int(POPUP_WIDTH * scale / 2));
}

void TestModePopup::resizeEvent(QResizeEvent *event)
{
    KitWidget::resizeEvent(event);
    if (m_background)
        m_background->setGeometry(rect());
}

void TestModePopup::pressOk()
{
    // On the layer, the pop-up manager removes and disposes the popup. Elsewhere it is hidden and
    // detached here, and deleteLater() keeps it alive until the button's signal has returned.
    if (PopUpManager::isPopUp(this)) {
        PopUpManager::removePopUp(this, true);
        return;
    }
    hide();
    setParent(nullptr);
    deleteLater();
}
