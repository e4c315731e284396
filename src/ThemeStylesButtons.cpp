// Buttons, check boxes, radio buttons and tabs.
#include "Theme.h"

#include "Model.h"
#include "kit/Button.h"
#include "kit/Check.h"
#include "kit/Radio.h"
#include "kit/ToggleButton.h"

namespace {
// qobject_cast gives null both for a null widget and for one of another class. The initializers
// return early on that, so a style applied to the wrong kind of widget changes nothing.
Button *asButton(QWidget *w)
{
    return qobject_cast<Button *>(w);
}

// A disabled label or icon is drawn at half opacity (on the normal skin).
void dimWhenDisabled(Button *b)
{
    b->setDisabledLabelAlpha(0.5);
    b->setDisabledIconAlpha(0.5);
}
} // namespace

void Theme::buttonInitializer(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    b->setDefaultSkin(buttonBg(COLOR_BUTTON_CONTENT_BG));
    // The pressed look is the normal skin's tint at half alpha, so a new background colour has to
    // be changed in both calls.
    b->setDownSkin(buttonBg(COLOR_BUTTON_CONTENT_BG, 0.5));
    b->setTextFormat(buttonTextFormat);
    b->setPadding(s(12));
    b->setGap(s(8));
    b->setMinHeight(s(96));
    dimWhenDisabled(b);
}

// Differs from buttonInitializer() only in tint and text format. The metrics are repeated here, so
// a size change must be made in both to keep the buttons aligned.
void Theme::buttonFieldInitializer(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    b->setDefaultSkin(buttonBg(COLOR_BUTTON_FIELD_BG));
    b->setDownSkin(buttonBg(COLOR_BUTTON_FIELD_BG, 0.5));
    b->setTextFormat(buttonFieldTextFormat);
    b->setPadding(s(12));
    b->setGap(s(8));
    b->setMinHeight(s(96));
    dimWhenDisabled(b);
}

// Shares the padding, gap and minimum height of buttonInitializer() and buttonFieldInitializer(),
// again by repeated values.
void Theme::buttonDeleteInitializer(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    b->setDefaultSkin(buttonBg(COLOR_BUTTON_CONTENT_DELETE_BG));
    b->setDownSkin(buttonBg(COLOR_BUTTON_CONTENT_DELETE_BG, 0.5));
    b->setTextFormat(buttonDeleteTextFormat);
    b->setPadding(s(12));
    b->setGap(s(8));
    b->setMinHeight(s(96));
    dimWhenDisabled(b);
}

namespace {
// Buttons without a skin: a press dims the label instead.
void labelOnly(Button *b, const TextFormat &format)
{
    b->setDefaultSkin(Skin::none());
    b->setDownSkin(Skin::none());
    b->setTextFormat(format);
    // Both alphas are set, so the pressed label at 0.5 stands out against full opacity even if an
    // earlier style had changed the normal value.
    b->setLabelAlpha(1.0);
    b->setDownLabelAlpha(0.5);
}
} // namespace

void Theme::buttonHeaderInitializer(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    labelOnly(b, buttonHeaderTextFormat);
    b->setPadding(s(12));
    b->setGap(s(12));
    // The icon follows the label, separated by the gap of 12; the back button below does the
    // reverse.
    b->setIconPosition(Button::IconPosition::Right);
    dimWhenDisabled(b);
}

void Theme::buttonHeaderBackInitializer(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    labelOnly(b, buttonHeaderTextFormat);
    b->setPadding(s(12));
    // The icon sits to the left and touches the label box, since no gap is added.
    b->setGap(0);
    b->setIconPosition(Button::IconPosition::Left);
    dimWhenDisabled(b);
}

// Sets neither padding nor icon position, so whatever the button already has for these stays in
// force.
void Theme::buttonSpecialInitializer(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    labelOnly(b, buttonSpecialTextFormat);
    b->setGap(s(20));
    dimWhenDisabled(b);
}

void Theme::buttonSpecialPaddingInitializer(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    labelOnly(b, buttonSpecialTextFormat);
    // The one difference from buttonSpecialInitializer(): only the top side is set, and the other
    // three paddings are left alone.
    b->setPaddingTop(s(64));
    b->setGap(s(20));
    dimWhenDisabled(b);
}

void Theme::buttonSketchInitializer(QWidget *)
{
    // Registered empty on purpose: the owner gives the button only an icon.
}

// Touches the vertical alignment alone, so it can be applied on top of another button style
// without undoing its skin, text format or padding.
void Theme::buttonDeleteDateInitializer(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    b->setVerticalAlign(Qt::AlignVCenter);
}

void Theme::buttonEditorNextInitializer(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    // A plain colour fill instead of buttonBg(), so this background does not depend on a texture.
    b->setDefaultSkin(Skin::color(COLOR_EDITOR_TAB_BG));
    b->setDownSkin(Skin::color(COLOR_EDITOR_TAB_BG, 0.5));
    b->setTextFormat(buttonSmallTextFormat);
    b->setPaddingTop(s(24));
    b->setPaddingBottom(s(24));
    b->setGap(s(8));
    b->setIconPosition(Button::IconPosition::Top);
    dimWhenDisabled(b);
}

// Makes a button look like an input field, with the input background, editor text and left
// alignment.
void Theme::buttonDateField(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    b->setDefaultSkin(inputBg(COLOR_EDITOR_FIELD));
    b->setDownSkin(inputBg(COLOR_EDITOR_FIELD, 0.5));
    b->setTextFormat(editorTextFormat);
    // Disabled text keeps the normal format, so only the alpha on the next line marks the state.
    // The icon's disabled alpha is not set here, unlike in dimWhenDisabled().
    b->setDisabledTextFormat(editorTextFormat);
    b->setDisabledLabelAlpha(0.5);
    b->setPaddingLeft(s(16));
    b->setPaddingRight(s(16));
    b->setHorizontalAlign(Qt::AlignLeft);
    b->setMinSize(s(64), s(64));
}

void Theme::buttonEditorTextLinkInitializer(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    b->setDefaultSkin(Skin::color(0xFFFFFF));
    b->setTextFormat(editorLinkTextFormat);
    // Negative on purpose: the link text reaches into the right margin.
    b->setPaddingRight(s(-8));
    dimWhenDisabled(b);
}

// The press is shown by dimming the label to 0.5, as in labelOnly(), but the button has a field
// background of its own.
void Theme::buttonBarButtonInitializer(QWidget *w)
{
    auto *b = asButton(w);
    if (!b)
        return;
    b->setDefaultSkin(buttonBg(COLOR_BUTTON_FIELD_BG));
    b->setTextFormat(buttonFieldTextFormat);
    b->setLabelAlpha(1.0);
    b->setDownLabelAlpha(0.5);
    b->setPadding(s(12));
    b->setGap(0);
    b->setIconPosition(Button::IconPosition::Top);
    dimWhenDisabled(b);
}

void Theme::checkInitializer(QWidget *w)
{
    auto *c = qobject_cast<Check *>(w);
    if (!c)
        return;
    c->setDefaultSkin(inputBg(COLOR_EDITOR_FIELD));
    // An invisible placeholder keeps the mark's space while nothing is selected.
    c->setDefaultIcon(Skin::color(0xFFFFFF, 0.0));
    c->setIconSize(QSizeF(s(64), s(64)));
    // If the texture is null, image() returns a flat fill in COLOR_EDITOR_ICON, so a selected box
    // still shows a mark.
    c->setSelectedIcon(image(QStringLiteral("check-checked"), COLOR_EDITOR_ICON));
    c->setTextFormat(editorLargeTextFormat);
    c->setLabelWordWrap(true);
    c->setGap(s(24));
    c->setHorizontalAlign(Qt::AlignLeft);
}

void Theme::radioInitializer(QWidget *w)
{
    auto *r = qobject_cast<Radio *>(w);
    if (!r)
        return;
    // Uses image() and not inputBg(), so the background is taken from one whole texture without a
    // slicing grid.
    r->setDefaultSkin(image(QStringLiteral("radio-default"), COLOR_EDITOR_FIELD));
    // Fully transparent, for the same reason as the placeholder in checkInitializer().
    r->setDefaultIcon(Skin::color(0xFFFFFF, 0.0));
    r->setIconSize(QSizeF(s(64), s(64)));
    r->setSelectedIcon(image(QStringLiteral("radio-selected"), COLOR_EDITOR_ICON));
    r->setTextFormat(editorLargeTextFormat);
    r->setLabelWordWrap(true);
    r->setPaddingLeft(s(8));
    r->setGap(s(20));
    // The touch area is larger than the 64 by 64 icon, so a tap slightly beside the mark still
    // counts.
    r->setMinTouchSize(s(88), s(88));
    r->setHorizontalAlign(Qt::AlignLeft);
}

namespace {
// The values in which the tab styles differ. The initializers fill it by position, so reordering
// fields would silently swap paddings: s(6), s(32), s(4), s(16) means 6 on top, 32 right, 4 at the
// bottom and 16 left.
struct TabLook
{
    Skin normal;
    Skin selected;
    TextFormat format;
    TextFormat selectedFormat;
    qreal top, right, bottom, left;
    // Empty leaves the button's current gap alone, while 0.0 sets it to zero.
    std::optional<qreal> gap;
    // Comes last with a default, so a brace list can leave it out and still get the minimum sizes.
    bool minSizes = true;
};

// A free function has no access to s(), so the scale comes in as an argument for the minimum
// sizes; with a scale of 0.5, 88 becomes 44. The paddings and gap in look must already be scaled
// by the caller.
void applyTab(QWidget *w, const TabLook &look, qreal scale)
{
    auto *t = qobject_cast<ToggleButton *>(w);
    if (!t)
        return;
    t->setDefaultSkin(look.normal);
    t->setSelectedSkin(look.selected);
    t->setTextFormat(look.format);
    t->setSelectedTextFormat(look.selectedFormat);
    t->setPaddings(look.top, look.right, look.bottom, look.left);
    if (look.gap)
        t->setGap(*look.gap);
    if (look.minSizes) {
        t->setMinSize(88 * scale, 88 * scale);
        t->setMinTouchSize(88 * scale, 88 * scale);
    }
}

// Lets a long label wrap onto centred lines. The leading is used as given, so the caller decides
// whether it follows the theme scale.
void compactLabel(QWidget *w, qreal leading)
{
    auto *t = qobject_cast<ToggleButton *>(w);
    if (!t)
        return;
    t->setHorizontalAlign(Qt::AlignHCenter);
    t->setLabelWordWrap(true);
    t->setLabelLeading(leading);
}
} // namespace

void Theme::toggleButtonInitializer(QWidget *w)
{
    auto *t = qobject_cast<ToggleButton *>(w);
    if (!t)
        return;
    // A field button that takes the selection colour of the tabs when selected.
    t->setDefaultSkin(buttonBg(COLOR_BUTTON_FIELD_BG));
    t->setSelectedSkin(buttonBg(COLOR_EDITOR_TAB_BG_SELECTED));
    t->setTextFormat(buttonFieldTextFormat);
    t->setSelectedTextFormat(editorTabLargeSelectedTextFormat);
    t->setPadding(s(12));
    t->setGap(s(8));
    t->setMinSize(s(88), s(88));
    t->setMinTouchSize(s(88), s(88));
    // Accepted because a ToggleButton is also a Button.
    dimWhenDisabled(t);
}

void Theme::tabMainInitializer(QWidget *w)
{
    // One skin for both states: a selected main tab differs only by its label.
    const Skin bg = Skin::color(COLOR_MAIN_TAB_BG);
    applyTab(
        w, {bg, bg, mainMenuLargeTextFormat, mainMenuLargeSelectedTextFormat, s(8), s(16), s(8), s(16), s(8)},
        m_scale);
    // The icon position is not part of TabLook, so it needs its own cast, which is null in the
    // same cases where applyTab() did nothing.
    if (auto *t = qobject_cast<ToggleButton *>(w))
        t->setIconPosition(Button::IconPosition::Top);
}

// Sets its values directly and not through applyTab(), which would also set all four paddings and
// the 88 minimum sizes. Here only the top padding changes.
void Theme::tabMainPhoneInitializer(QWidget *w)
{
    const Skin bg = Skin::color(COLOR_MAIN_TAB_BG);
    auto *t = qobject_cast<ToggleButton *>(w);
    if (!t)
        return;
    t->setDefaultSkin(bg);
    t->setSelectedSkin(bg);
    t->setTextFormat(mainMenuSmallTextFormat);
    t->setSelectedTextFormat(mainMenuSmallSelectedTextFormat);
    t->setPaddingTop(s(10));
    t->setGap(s(4));
    t->setIconPosition(Button::IconPosition::Top);
}

// Both states share one texture and are told apart by tint and text format. If the texture is
// null, threeSlice() still fills each state with its tint.
void Theme::tabCatInitializer(QWidget *w)
{
    const QString tex = QStringLiteral("tab_cat_selected");
    applyTab(w,
             {threeSlice(tex, COLOR_EDITOR_TAB_BG), threeSlice(tex, COLOR_EDITOR_TAB_BG_SELECTED),
              editorTabLargeTextFormat, editorTabLargeSelectedTextFormat, 0, s(24), 0, s(24), s(8)},
             m_scale);
}

// Same colours and formats as tabCatInitializer(), but with another texture and side paddings of
// 16 instead of 24.
void Theme::tabCatLastInitializer(QWidget *w)
{
    const QString tex = QStringLiteral("tab_right");
    applyTab(w,
             {threeSlice(tex, COLOR_EDITOR_TAB_BG), threeSlice(tex, COLOR_EDITOR_TAB_BG_SELECTED),
              editorTabLargeTextFormat, editorTabLargeSelectedTextFormat, 0, s(16), 0, s(16), s(8)},
             m_scale);
}

void Theme::tabCatCompactInitializer(QWidget *w)
{
    const QString tex = QStringLiteral("tab_cat_selected");
    applyTab(w,
             {threeSlice(tex, COLOR_EDITOR_TAB_BG), threeSlice(tex, COLOR_EDITOR_TAB_BG_SELECTED),
              editorTabSmallTextFormat, editorTabSmallSelectedTextFormat, 0, s(20), 0, s(20), s(4)},
             m_scale);
    // The negative leading pulls wrapped lines closer together, and s() makes it follow the theme
    // scale.
    compactLabel(w, s(-2));
}

void Theme::tabCatLastCompactInitializer(QWidget *w)
{
    const QString tex = QStringLiteral("tab_right");
    applyTab(w,
             {threeSlice(tex, COLOR_EDITOR_TAB_BG), threeSlice(tex, COLOR_EDITOR_TAB_BG_SELECTED),
              editorTabSmallTextFormat, editorTabSmallSelectedTextFormat, 0, s(16), 0, s(16), s(4)},
             m_scale);
    // Not scaled: -4 pixels at every scale.
    compactLabel(w, -4);
}

// Passes no gap, so the button keeps its own, whereas the first and last page tabs set it to zero.
void Theme::tabPageInitializer(QWidget *w)
{
    const QString tex = QStringLiteral("tab_cat_selected");
    applyTab(w,
             {threeSlice(tex, COLOR_EDITOR_SUBTAB_BG), threeSlice(tex, COLOR_EDITOR_SUBTAB_BG_SELECTED),
              editorPageTabTextFormat, editorPageTabSelectedTextFormat, s(8), s(32), s(4), s(32),
              std::nullopt},
             m_scale);
}

// The side paddings are uneven, 32 on the right and 16 on the left; tabPageLastInitializer()
// mirrors them, so change the two together.
void Theme::tabPageFirstInitializer(QWidget *w)
{
    const QString tex = QStringLiteral("tab_left");
    applyTab(w,
             {threeSlice(tex, COLOR_EDITOR_SUBTAB_BG), threeSlice(tex, COLOR_EDITOR_SUBTAB_BG_SELECTED),
              editorPageTabTextFormat, editorPageTabSelectedTextFormat, s(6), s(32), s(4), s(16), 0.0},
             m_scale);
}

// The mirror image of the first page tab: 16 on the right and 32 on the left, with the same top,
// bottom and gap.
void Theme::tabPageLastInitializer(QWidget *w)
{
    const QString tex = QStringLiteral("tab_right");
    applyTab(w,
             {threeSlice(tex, COLOR_EDITOR_SUBTAB_BG), threeSlice(tex, COLOR_EDITOR_SUBTAB_BG_SELECTED),
              editorPageTabTextFormat, editorPageTabSelectedTextFormat, s(6), s(16), s(4), s(32), 0.0},
             m_scale);
}
