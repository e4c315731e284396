/*
 * Builds the header's images and optional labels once, then places them by hand on each resize.
 * The constructor reads the mode, theme and atlas from the model, so later changes to these don't
 * reach an existing header.
 */
#include "components/editor/EditorHeader.h"

#include "Model.h"
#include "Theme.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/TextureAtlas.h"

EditorHeader::EditorHeader(const QString &name, const QString &date, QWidget *parent)
    : KitBase<QWidget>(parent)
{
    const Model &m = Model::getInstance();
    const Theme *t = m.theme;
    background = new Image(this);
    icon = new Image(this);
    if (m.atlas) {
        background->setTexture(m.atlas->getTexture(QStringLiteral("tab_left")));
        icon->setTexture(m.atlas->getTexture(QStringLiteral("icon_lead_64")));
    }
    background->setTint(t ? t->COLOR_EDITOR_TAB_BG : 0xEFF0F3);
    icon->setTint(t ? t->COLOR_HEADER_TEXT : 0x000000);
    // Both labels are made together or not at all, so resizeEvent() tests only nameLabel before
    // using either.
    if (!m.customerMode) {
        nameLabel = new Label(name, this);
        nameLabel->setStyleName(Theme::LABEL_EDITOR_HEADER);
        nameLabel->setAccessibleName(name);
        dateLabel = new Label(date, this);
        dateLabel->setStyleName(Theme::LABEL_EDITOR_HEADER_SUBLINE);
        dateLabel->setAccessibleName(date);
    }
    setAccessibleName(name);
}

void EditorHeader::resizeEvent(QResizeEvent *)
{
    const double s = Model::getInstance().SCALE;
    background->setGeometry(0, 0, width() + int(24 * s), height());
    const int iconSize = int(64 * s);
    const int pad = int(16 * s);
    icon->setGeometry(pad, (height() - iconSize) / 2, iconSize, iconSize);
    if (!nameLabel)
        return;
    // At scale 1 the text starts at 16 + 64 + 16 = 96; a header narrower than that gives the
    // labels width 0, not a negative one.
    const int x = pad + iconSize + pad;
    const int w = qMax(0, width() - x);
    const int h1 = nameLabel->sizeHint().height();
    const int h2 = dateLabel->sizeHint().height();
    const int top = (height() - h1 - h2) / 2;
    nameLabel->setGeometry(x, top, w, h1);
    dateLabel->setGeometry(x, top + h1, w, h2);
}
