/*
 * Stacks an optional text group and a list of rows into one column and makes the card as high as
 * the result. initialize() creates the background, lets the subclass fill the card through
 * build(), then runs relayout(), which places the parts and stores the size that sizeHint()
 * reports from then on. A prompt that later shows, hides or changes a row has to call relayout()
 * itself. close() ends the card's life, whether or not it is on the pop-up layer.
 */
#include "components/popups/PromptCard.h"

#include "Model.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/PopUpManager.h"
#include "kit/TextureAtlas.h"

#include <QResizeEvent>

namespace {
constexpr double TEXT_GAP = 4;
const QRect BACKGROUND_GRID(6, 6, 2, 2);

// Widgets whose height depends on their width are asked for it at the given width; for others the
// minimum height wins over a smaller size hint.
int rowHeight(QWidget *w, int width)
{
    if (w->hasHeightForWidth())
        return w->heightForWidth(width);
    return qMax(w->sizeHint().height(), w->minimumHeight());
}
} // namespace

PromptCard::PromptCard(QWidget *parent) : KitWidget(parent) {}

PromptCard::~PromptCard() = default;

double PromptCard::scale()
{
    const double s = Model::getInstance().SCALE;
    return s > 0 ? s : 1.0;
}

void PromptCard::initialize()
{
    const Model &model = Model::getInstance();
    m_background = new Image(this);
    const Texture bg = model.atlas ? model.atlas->getTexture(QStringLiteral("button-bg-white")) : Texture();
    if (!bg.isNull())
        m_background->setTexture(bg.withGrid(BACKGROUND_GRID).withScale(scale()));
    m_background->setMaintainAspectRatio(false);
    m_background->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_background->ensureInitialized();
    // Called from here and not from the constructor, where a virtual call would not reach the
    // subclass.
    build();
    relayout();
}

void PromptCard::addTextGroup(const QString &headline, const QString &text)
{
    m_headline = new Label(headline, this);
    m_headline->setStyleName(QStringLiteral("label-popup-headline"));
    m_text = new Label(text, this);
    m_text->setStyleName(QStringLiteral("label-popup-text"));
    m_headline->ensureInitialized();
    m_text->ensureInitialized();
    m_headline->setWordWrap(true);
    m_text->setWordWrap(true);
}

void PromptCard::addRow(QWidget *row, int gapBefore)
{
    row->setParent(this);
    if (auto *t = dynamic_cast<StyleTarget *>(row))
        t->ensureInitialized();
    m_rows.append({row, gapBefore});
    // Qt hides a widget when its parent changes, and relayout() skips hidden rows, so the row must
    // be shown again.
    row->show();
}

Button *PromptCard::addButton(const QString &label, const QString &styleName)
{
    auto *b = new Button(label, this);
    if (!styleName.isEmpty())
        b->setStyleName(styleName);
    b->setAccessibleName(label);
    addRow(b);
    return b;
}

void PromptCard::relayout()
{
    // A call that arrives while a pass is running is dropped, not queued.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const Model &model = Model::getInstance();
    const int width = int(CARD_WIDTH * scale());
    const int pad = model.GRID_UNIT / 2;
    const int inner = qMax(0, width - 2 * pad);
    int y = pad;
    bool first = true;
    if (m_headline && m_text) {
        const int headH = m_headline->heightForWidth(inner);
        m_headline->setGeometry(pad, y, inner, headH);
        y += headH + int(TEXT_GAP * scale());
        const int textH = m_text->heightForWidth(inner);
        m_text->setGeometry(pad, y, inner, textH);
        y += textH;
        first = false;
    }
    for (const Row &r : std::as_const(m_rows)) {
        // Deleted or hidden rows take neither height nor gap. isHidden() is used because
        // isVisible() would be false for every row until the card itself is on screen.
        if (!r.widget || r.widget->isHidden())
            continue;
        // With GRID_UNIT 40, a gapBefore of -1 gives 20 pixels and 0 makes the row touch the one
        // above. Other values are used as they are, without SCALE. The first part gets no gap, as
        // the top padding already stands above it.
        if (!first)
            y += r.gapBefore < 0 ? pad : r.gapBefore;
        first = false;
        // Rows that measure themselves from their width (lists) get it first.
        r.widget->resize(inner, qMax(1, r.widget->height()));
        const int h = rowHeight(r.widget, inner);
        r.widget->setGeometry(pad, y, inner, h);
        y += h;
    }
    y += pad;
    m_contentSize = QSize(width, y);
    updateGeometry();
    resize(m_contentSize);
    if (m_background) {
        m_background->setGeometry(rect());
        m_background->lower();
    }
    if (PopUpManager::isPopUp(this))
        PopUpManager::centerPopUp(this);
    m_inLayout = false;
}

QSize PromptCard::sizeHint() const
{
    if (m_contentSize.isValid())
        return m_contentSize;
    const int width = int(CARD_WIDTH * scale());
    return QSize(width, width / 2);
}

void PromptCard::resizeEvent(QResizeEvent *event)
{
    KitWidget::resizeEvent(event);
    if (m_background)
        m_background->setGeometry(rect());
}

void PromptCard::close()
{
    if (m_closed)
        return;
    // Set before the removal, so a close() called again during it returns at once and closed() is
    // emitted once.
    m_closed = true;
    if (PopUpManager::isPopUp(this)) {
        PopUpManager::removePopUp(this, true);
    } else {
        hide();
        setParent(nullptr);
        deleteLater();
    }
    emit closed();
}
