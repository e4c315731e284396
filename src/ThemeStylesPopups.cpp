// Pop-ups, pickers, list rows, toggle switches, spinners, inputs and content tiles.
#include "Theme.h"

#include "Model.h"
#include "kit/BottomDrawerPopUpContentManager.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/CalloutPopUpContentManager.h"
#include "kit/CenteredPanelPopUpContentManager.h"
#include "kit/DateTimeSpinner.h"
#include "kit/DefaultListItemRenderer.h"
#include "kit/Header.h"
#include "kit/List.h"
#include "kit/Panel.h"
#include "kit/PickerList.h"
#include "kit/PopUpManager.h"
#include "kit/Quad.h"
#include "kit/SpinnerList.h"
#include "kit/TextArea.h"
#include "kit/TextEditorBase.h"
#include "kit/TextInput.h"
#include "kit/ToggleSwitch.h"

#include <cmath>

void Theme::initPopUpManager()
{
    // The backdrops stay black whatever colours the configuration brings.
    PopUpManager::setBackdropFactory(PopUpManager::colorBackdrop(0x000000, 0.25));
    Callout::setBackdropFactory(PopUpManager::colorBackdrop(0x000000, 0.15));
    // The title bars of the pickers' drawers and panels carry a kit button in the style they name.
    BottomDrawerPopUpContentManager::setButtonFactory([](const QString &label, const QString &styleName) {
        auto *b = new Button(label);
        if (!styleName.isEmpty())
            b->setStyleName(styleName);
        return b;
    });
}

bool Theme::opensPickersOnTablet() const
{
    return m_screenIsTablet && !m_model.isPhoneXPortrait && !m_model.isPhoneXLandscape;
}

PopUpContentManager *Theme::createPickerPopUpContentManager(QWidget *picker, bool searchable) const
{
    if (opensPickersOnTablet()) {
        if (!searchable)
            return new CalloutPopUpContentManager(picker);
        auto *panel = new CenteredPanelPopUpContentManager(picker);
        panel->setPanelWidth(px(1024));
        panel->setDoneStyleName(BUTTON_HEADER);
        panel->setDoneLabel(m_model.text(QStringLiteral("done")));
        return panel;
    }
    auto *drawer = new BottomDrawerPopUpContentManager(picker);
    drawer->setDoneStyleName(BUTTON_HEADER);
    drawer->setDoneLabel(m_model.text(QStringLiteral("done")));
    // Below the status bar; on a tall phone in portrait the drawer rests 40 units above the bottom edge, and
    // a drawer that fills the stage is that much shorter.
    drawer->setTopInset(int(m_model.STATUSBAR_PADDING));
    drawer->setBottomInset(m_model.isPhoneXPortrait ? int(s(40)) : 0);
    return drawer;
}

void Theme::setPickerListStyle(QWidget *w)
{
    auto *p = qobject_cast<PickerList *>(w);
    if (!p)
        return;
    // Each picker gets a manager of its own; the picker owns it.
    p->setPopUpContentManager(createPickerPopUpContentManager(p, false));
}

void Theme::setPickerListSearchStyle(QWidget *w)
{
    auto *p = qobject_cast<PickerList *>(w);
    if (!p)
        return;
    p->setPopUpContentManager(createPickerPopUpContentManager(p, true));
    if (opensPickersOnTablet()) {
        const qreal inset = s(8);
        p->setListInitializer([inset](List *l) { l->setPadding(inset); });
    }
}

void Theme::setPickerListListStyles(QWidget *w)
{
    auto *l = qobject_cast<List *>(w);
    if (!l)
        return;
    // The size test alone: a tall phone of tablet size keeps its drawer list at most the fill size high.
    if (m_screenIsTablet) {
        l->setMinimumWidth(popUpFillSize());
        l->setMaxHeight(popUpFillSize());
    }
    l->setItemRendererStyleName(RENDERER_PICKER);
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

void Theme::toggleSwitchInitializer(QWidget *w)
{
    auto *t = qobject_cast<ToggleSwitch *>(w);
    if (!t)
        return;
    // The switch always has both tracks; on and off texts sit vertically centred beside the thumb.
    t->setOnTextFormat(editorTextFormat);
    t->setOffTextFormat(editorTextFormat);
    // A disabled label is drawn at half opacity, and so is the thumb that stands for the switch's state.
    t->setDisabledLabelAlpha(0.5);
}

void Theme::toggleSwitchThumbInitializer(QWidget *w)
{
    auto *b = qobject_cast<Button *>(w);
    if (!b)
        return;
    b->setDefaultSkin(buttonBg(COLOR_EDITOR_ICON));
    b->setDisabledSkin(buttonBg(COLOR_EDITOR_ICON, 0.5));
    b->setMinSize(s(60), s(60));
}

void Theme::toggleSwitchOnTrackInitializer(QWidget *w)
{
    auto *b = qobject_cast<Button *>(w);
    if (!b)
        return;
    b->setDefaultSkin(inputBg(COLOR_EDITOR_FIELD));
    b->setMinSize(s(64), s(64));
}

void Theme::toggleSwitchOffTrackInitializer(QWidget *w)
{
    // Both tracks look alike: on and off differ by the thumb's side and the text.
    toggleSwitchOnTrackInitializer(w);
}

void Theme::setSpinnerListStyle(QWidget *w)
{
    auto *l = qobject_cast<SpinnerList *>(w);
    if (!l)
        return;
    l->setSelectionOverlaySkin(Skin::color(0x000000, 0.05));
    l->setBackgroundSkin(Skin::none());
    l->setItemRendererStyleName(QString(DateTimeSpinner::ITEM_RENDERER_STYLE_NAME));
}

void Theme::spinnerListItemRendererInitializer(QWidget *w)
{
    auto *r = qobject_cast<DefaultListItemRenderer *>(w);
    if (!r)
        return;
    // No skins: the spinner's selection band marks the row in the middle.
    r->setDefaultSkin(Skin::none());
    r->setSelectedSkin(Skin::none());
    r->setDownSkin(Skin::none());
    // One format in both states: the wheels' widths are measured with it.
    r->setTextFormat(listMediumTextFormat);
    r->setSelectedTextFormat(listMediumTextFormat);
    r->setDisabledTextFormat(disabledTextFormat());
    r->setHorizontalAlign(Qt::AlignHCenter);
    r->setPaddings(s(12), s(16), s(12), s(16));
}

void Theme::dateTimeSpinnerListItemRendererStyles(QWidget *w)
{
    auto *r = qobject_cast<DefaultListItemRenderer *>(w);
    if (!r)
        return;
    spinnerListItemRendererInitializer(w);
    r->setAccessoryPosition(DefaultListItemRenderer::Position::Left);
    const qreal gutter = smallGutterSize();
    r->setGap(gutter);
    r->setMinGap(gutter);
    r->setAccessoryGap(gutter);
    r->setMinAccessoryGap(gutter);
    r->setPaddingLeft(s(48));
    r->setPaddingRight(s(48));
    r->setTextFormat(listMediumTextFormat);
}

namespace {
// Text inputs and text areas take the same settings.
template<typename Input>
void inputCommon(Input *t, const Theme &theme, qreal scale, quint32 textColor, int controlSize, int gridSize)
{
    t->setMinWidth(controlSize);
    t->setMinHeight(controlSize);
    t->setMinTouchWidth(gridSize);
    t->setMinTouchHeight(gridSize);
    t->setGap(12 * scale);
    t->setPaddings(14 * scale, 14 * scale, 10 * scale, 14 * scale);
    t->setTextFormat(TextFormat(QStringLiteral("Helvetica"), 28 * scale, textColor));
    t->setDisabledTextFormat(TextFormat(QStringLiteral("Helvetica"), 28 * scale, 0x8A8A8A));
    t->setPromptFormat(theme.lightTextFormat());
}
} // namespace

namespace {
// Relative luminance of an sRGB colour (0 black .. 1 white).
qreal luminance(quint32 rgb)
{
    auto channel = [](int v) {
        const qreal c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(int((rgb >> 16) & 0xFF)) + 0.7152 * channel(int((rgb >> 8) & 0xFF)) +
           0.0722 * channel(int(rgb & 0xFF));
}

qreal contrast(quint32 a, quint32 b)
{
    const qreal la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// `preferred` where it reads on `background` (contrast 4.5:1), else black or white, whichever reads better.
quint32 readableOn(quint32 background, quint32 preferred)
{
    if (contrast(background, preferred) >= 4.5)
        return preferred & 0xFFFFFFu;
    return contrast(background, 0xFFFFFF) >= contrast(background, 0x000000) ? 0xFFFFFFu : 0x000000u;
}

quint32 mix(quint32 a, quint32 b, qreal t)
{
    auto ch = [&](int shift) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        return quint32(qRound(ca + (cb - ca) * t)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}
} // namespace

TextFormat Theme::focusedInputTextFormat() const
{
    // The focused background is the dark selection colour by default; black typed text would vanish on it.
    return TextFormat(QStringLiteral("Helvetica"), 28 * m_scale,
                      readableOn(COLOR_EDITOR_FIELD_SELECTED & 0xFFFFFFu, COLOR_EDITOR_TEXT));
}

TextFormat Theme::focusedInputPromptFormat() const
{
    // The prompt is the typed text's colour toned towards the background, as the grey prompt is on the
    // light field.
    TextFormat f = lightTextFormat();
    const quint32 bg = COLOR_EDITOR_FIELD_SELECTED & 0xFFFFFFu;
    f.color = mix(focusedInputTextFormat().color, bg, 0.3);
    return f;
}

void Theme::inputInitializer(QWidget *w)
{
    if (auto *t = qobject_cast<TextInput *>(w))
        editorFieldLook(t);
}

// Text areas look like text inputs.
void Theme::textAreaInitializer(QWidget *w)
{
    if (auto *t = qobject_cast<TextArea *>(w))
        editorFieldLook(t);
}

void Theme::editorFieldLook(TextEditorBase *t)
{
    t->setBackgroundSkin(inputBg(COLOR_EDITOR_FIELD));
    t->setBackgroundFocusedSkin(inputBg(COLOR_EDITOR_FIELD_SELECTED));
    inputCommon(t, *this, m_scale, COLOR_EDITOR_TEXT, controlSize(), gridSize());
    t->setDisabledPromptFormat(disabledTextFormat());
    t->setFocusedTextFormat(focusedInputTextFormat());
    t->setFocusedPromptFormat(focusedInputPromptFormat());
}

void Theme::setDropdownSearchInputStyles(QWidget *w)
{
    auto *t = qobject_cast<TextInput *>(w);
    if (!t)
        return;
    // Untinted white in both states: the search band stays white when focused.
    t->setBackgroundSkin(buttonBg(std::nullopt));
    t->setBackgroundFocusedSkin(buttonBg(std::nullopt));
    inputCommon(t, *this, m_scale, COLOR_EDITOR_TEXT, controlSize(), gridSize());
    t->setDisabledPromptFormat(editorTextFormat);
}

namespace {
void rowMinSizes(DefaultListItemRenderer *r, qreal scale)
{
    r->setMinWidth(88 * scale);
    r->setMinHeight(88 * scale);
    r->setMinTouchWidth(88 * scale);
    r->setMinTouchHeight(88 * scale);
}
} // namespace

void Theme::setBorderBottomSkin(QWidget *row, quint32 color) const
{
    // The divider is a display object of the row, 2 high, which the row stretches and places at its bottom.
    auto *line = new Quad(row);
    line->setColor(color);
    line->setQuadSize(QSizeF(s(88), s(2)));
    line->hide();
    row->setProperty("borderBottomSkin", QVariant::fromValue<QWidget *>(line));
}

void Theme::pickerListItemRendererInitializer(QWidget *w)
{
    auto *r = qobject_cast<DefaultListItemRenderer *>(w);
    if (!r)
        return;
    r->setDefaultSkin(Skin::color(COLOR_POPUP_LIST_ITEM_BG));
    r->setSelectedSkin(Skin::color(COLOR_POPUP_LIST_ITEM_BG_SELECTED));
    r->setDownSkin(Skin::color(COLOR_POPUP_LIST_ITEM_BG_SELECTED));
    setBorderBottomSkin(w, COLOR_OVERVIEW_LIST_BORDER);
    r->setTextFormat(listMediumTextFormat);
    r->setSelectedTextFormat(listMediumSelectedTextFormat);
    r->setIconFunction([](const QVariant &) { return Skin::none(); });
    r->setHorizontalAlign(Qt::AlignLeft);
    r->setPaddings(s(8), s(24), s(8), s(24));
    r->setGap(DefaultListItemRenderer::INFINITE_GAP);
    r->setIconPosition(DefaultListItemRenderer::Position::Right);
    r->setAccessoryGap(DefaultListItemRenderer::INFINITE_GAP);
    r->setAccessoryPosition(DefaultListItemRenderer::Position::Right);
    rowMinSizes(r, m_scale);
}

void Theme::listItemRendererInitializer(QWidget *w)
{
    auto *r = qobject_cast<DefaultListItemRenderer *>(w);
    if (!r)
        return;
    // The rows of a picker's list without their divider.
    r->setDefaultSkin(Skin::color(COLOR_POPUP_LIST_ITEM_BG));
    r->setSelectedSkin(Skin::color(COLOR_POPUP_LIST_ITEM_BG_SELECTED));
    r->setDownSkin(Skin::color(COLOR_POPUP_LIST_ITEM_BG_SELECTED));
    r->setTextFormat(listMediumTextFormat);
    r->setSelectedTextFormat(listMediumSelectedTextFormat);
    r->setDisabledTextFormat(disabledTextFormat());
    r->setAccessoryTextFormat(listSmallTextFormat);
    r->setAccessorySelectedTextFormat(listSmallSelectedTextFormat);
    r->setHorizontalAlign(Qt::AlignLeft);
    r->setPaddings(s(8), s(24), s(8), s(24));
    r->setGap(smallGutterSize());
    r->setAccessoryGap(DefaultListItemRenderer::INFINITE_GAP);
    r->setMinAccessoryGap(smallGutterSize());
    rowMinSizes(r, m_scale);
}

void Theme::editorValidationListItemRendererInitializer(QWidget *w)
{
    auto *r = qobject_cast<DefaultListItemRenderer *>(w);
    if (!r)
        return;
    r->setDefaultSkin(Skin::color(0xFFFFFF));
    setBorderBottomSkin(w, COLOR_OVERVIEW_LIST_BORDER);
    r->setTextFormat(listLargeBoldTextFormat);
    r->setAccessoryTextFormat(listSmallTextFormat);
    // The same arrow on every row; the row takes no icon from its item.
    r->setIconFunction([](const QVariant &) { return Skin::none(); });
    r->setIcon(image(QStringLiteral("icon_arrow_left_64"), COLOR_EDITOR_ICON));
    r->setIconSize(QSizeF(m_model.ICON_SIZE_HEADER, m_model.ICON_SIZE_HEADER));
    r->setHorizontalAlign(Qt::AlignLeft);
    r->setPaddingTop(s(28));
    r->setPaddingBottom(s(28));
    r->setGap(s(16));
    r->setIconPosition(DefaultListItemRenderer::Position::Left);
    r->setAccessoryGap(s(4));
    r->setAccessoryPosition(DefaultListItemRenderer::Position::Bottom);
    r->setLayoutOrder(DefaultListItemRenderer::LayoutOrder::LabelAccessoryIcon);
    rowMinSizes(r, m_scale);
}

void Theme::autoCompleteItemRendererInitializer(QWidget *w)
{
    auto *r = qobject_cast<DefaultListItemRenderer *>(w);
    if (!r)
        return;
    r->setDefaultSkin(Skin::color(COLOR_BUTTON_FIELD_BG));
    r->setSelectedSkin(Skin::color(COLOR_BUTTON_CONTENT_BG_DOWN));
    setBorderBottomSkin(w, COLOR_BUTTON_CONTENT_TEXT);
    r->setTextFormat(listMediumTextFormat);
    r->setSelectedTextFormat(listMediumSelectedTextFormat);
    r->setIconFunction([](const QVariant &) { return Skin::none(); });
    r->setHorizontalAlign(Qt::AlignLeft);
    r->setPaddings(s(8), s(24), s(8), s(32));
    r->setGap(DefaultListItemRenderer::INFINITE_GAP);
    r->setIconPosition(DefaultListItemRenderer::Position::Right);
    r->setAccessoryGap(DefaultListItemRenderer::INFINITE_GAP);
    r->setAccessoryPosition(DefaultListItemRenderer::Position::Right);
    rowMinSizes(r, m_scale);
}

void Theme::overviewListItemRendererInitializer(QWidget *w)
{
    // The lead list row reads these members by name.
    w->setProperty("backgroundSkin", QVariant::fromValue(Skin::color(COLOR_OVERVIEW_LIST_ITEM_BG)));
    w->setProperty("selectedBackgroundSkin",
                   QVariant::fromValue(Skin::color(COLOR_OVERVIEW_LIST_ITEM_BG_SELECTED)));
    setBorderBottomSkin(w, COLOR_OVERVIEW_LIST_BORDER);
    w->setProperty("line1Format", QVariant::fromValue(listLargeBoldTextFormat));
    w->setProperty("line1FormatSelected", QVariant::fromValue(listLargeBoldSelectedTextFormat));
    w->setProperty("line2Format", QVariant::fromValue(listMediumTextFormat));
    w->setProperty("line2FormatSelected", QVariant::fromValue(listMediumSelectedTextFormat));
    w->setProperty("dateFormat", QVariant::fromValue(listSmallTextFormat));
    w->setProperty("dateFormatSelected", QVariant::fromValue(listSmallSelectedTextFormat));
    w->setProperty("padding", s(32));
    w->setProperty("gap", s(4));
}

void Theme::dbSearchRenderer3Initializer(QWidget *w)
{
    w->setProperty("backgroundSkin", QVariant::fromValue(Skin::color(COLOR_OVERVIEW_LIST_ITEM_BG)));
    // The selected result row takes the header colour, not the lead list's selection colour.
    w->setProperty("selectedBackgroundSkin", QVariant::fromValue(Skin::color(COLOR_HEADER_BG)));
}

void Theme::dbSearchRenderer4Initializer(QWidget *w)
{
    dbSearchRenderer3Initializer(w);
}

void Theme::contentItemInitializer(QWidget *w)
{
    w->setProperty("gap", s(8));
}

void Theme::buttonPickerInitializer(QWidget *w)
{
    auto *b = qobject_cast<Button *>(w);
    if (!b)
        return;
    b->setDefaultSkin(inputBg(COLOR_EDITOR_FIELD));
    b->setDownSkin(inputBg(COLOR_EDITOR_FIELD, 0.5));
    b->setTextFormat(editorTextFormat);
    b->setDisabledTextFormat(editorTextFormat);
    b->setDisabledLabelAlpha(0.5);
    b->setDefaultIcon(image(QStringLiteral("button_picker_icon"), COLOR_EDITOR_ICON));
    b->setDisabledIcon(image(QStringLiteral("button_picker_icon"), COLOR_EDITOR_ICON, 0.5));
    b->setIconPosition(Button::IconPosition::Right);
    // Unbounded: the label at the left edge, the arrow at the right one.
    b->setHorizontalAlign(Qt::AlignLeft);
    b->setGap(Button::INFINITE_GAP);
    b->setMinGap(smallGutterSize());
    b->setPadding(s(16));
    b->setMinSize(s(64), s(64));
}

void Theme::ocrPickerInitializer(QWidget *w)
{
    auto *b = qobject_cast<Button *>(w);
    if (!b)
        return;
    b->setDefaultSkin(buttonBg(COLOR_BUTTON_CONTENT_BG));
    b->setDownSkin(buttonBg(COLOR_BUTTON_CONTENT_BG, 0.5));
    b->setTextFormat(buttonTextFormat);
    b->setGap(s(8));
    b->setPadding(s(12));
    b->setMinHeight(s(96));
    b->setDisabledLabelAlpha(0.5);
    b->setDisabledIconAlpha(0.5);
}
