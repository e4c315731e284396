// Pop-ups, pickers, list rows, toggle switches, spinners, inputs and content tiles.
#include "Theme.h"

#include "Model.h"
#include "kit/Callout.h"
#include "kit/Header.h"
#include "kit/Panel.h"
#include "kit/PopUpManager.h"

void Theme::initPopUpManager()
{
    // The backdrops stay black whatever colours the configuration brings.
    PopUpManager::setBackdropFactory(PopUpManager::colorBackdrop(0x000000, 0.25));
    Callout::setBackdropFactory(PopUpManager::colorBackdrop(0x000000, 0.15));
}

void Theme::calloutInitializer(QWidget *w)
{
    auto *c = qobject_cast<Callout *>(w);
    if (!c)
        return;
    // Callouts stay white whatever the configured colours.
    c->setBackgroundSkin(Skin::color(0xFFFFFF));
    c->setTopArrowSkin(image(QStringLiteral("callout-arrow-top-skin"), 0xFFFFFF));
    c->setRightArrowSkin(image(QStringLiteral("callout-arrow-right-skin"), 0xFFFFFF));
    c->setBottomArrowSkin(image(QStringLiteral("callout-arrow-bottom-skin"), 0xFFFFFF));
    c->setLeftArrowSkin(image(QStringLiteral("callout-arrow-left-skin"), 0xFFFFFF));
    c->setPadding(px(8));
}

void Theme::panelInitializer(QWidget *w)
{
    auto *p = qobject_cast<Panel *>(w);
    if (!p)
        return;
    p->setBackgroundSkin(Skin::color(0xFFFFFF));
    p->setPadding(0);
}

void Theme::headerWithoutBackgroundInitializer(QWidget *w)
{
    auto *h = qobject_cast<Header *>(w);
    if (!h)
        return;
    h->setMinWidth(px(88));
    h->setMinHeight(px(88));
    const int gutter = smallGutterSize();
    h->setPaddings(gutter, gutter, 0, gutter);
    h->setGap(gutter);
    h->setTitleGap(gutter);
    h->setBackgroundSkin(Skin::color(COLOR_HEADER_BG));
    h->setTitleFormat(headerTextFormat);
}

void Theme::headerInitializer(QWidget *w)
{
    auto *h = qobject_cast<Header *>(w);
    if (!h)
        return;
    const int statusBar = int(m_model.STATUSBAR_PADDING);
    h->setMinWidth(px(88));
    h->setMinHeight(px(88) + statusBar);
    h->setPaddings(statusBar, px(14), 0, px(14));
    h->setGap(px(16));
    h->setTitleGap(px(12));
    h->setBackgroundSkin(Skin::color(COLOR_HEADER_BG));
    h->setTitleFormat(headerTextFormat);
}
