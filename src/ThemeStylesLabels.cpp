// Labels and the lead list background.
#include "Theme.h"

#include "kit/Label.h"
#include "kit/List.h"

namespace {
// Bit values to be joined with |: Centred | Wrap is 3 and passes both tests in applyLabel. Being
// unscoped, the joined value converts to its int parameter.
enum Paragraph
{
    Plain = 0,
    Centred = 1,
    Wrap = 2
};

// Sets the format and, where asked, centring, word wrap and leading; leaves everything else to the label.
void applyLabel(QWidget *w, const TextFormat &format, int paragraph = Plain,
                std::optional<qreal> leading = std::nullopt)
{
    // A null widget or one of another type gives null here, and the function returns without
    // touching it.
    auto *l = qobject_cast<Label *>(w);
    if (!l)
        return;
    l->setTextFormat(format);
    // Only the horizontal part is replaced: a label aligned left and bottom becomes centred and
    // bottom. Passing AlignHCenter alone would drop the vertical flag.
    if (paragraph & Centred)
        l->setAlignment(Qt::AlignHCenter | (l->alignment() & Qt::AlignVertical_Mask));
    // The flag can only switch wrapping on; a label that already wraps keeps doing so when Wrap is
    // absent.
    if (paragraph & Wrap)
        l->setWordWrap(true);
    // Tests whether a leading was given, not its value, so a given 0 would still be set.
    if (leading)
        l->setLeading(*leading);
}
} // namespace

void Theme::labelDebugInitializer(QWidget *w)
{
    applyLabel(w, debugTextFormat, Wrap);
}
void Theme::labelFieldLabelInitializer(QWidget *w)
{
    applyLabel(w, editorLabelTextFormat, Wrap);
}
void Theme::labelFieldLabelMandatoryInitializer(QWidget *w)
{
    applyLabel(w, editorLabelMandatoryTextFormat, Wrap);
}
void Theme::labelPopupHeadlineInitializer(QWidget *w)
{
    applyLabel(w, popupHeadlineTextFormat, Centred);
}
void Theme::labelPopupTextInitializer(QWidget *w)
{
    applyLabel(w, popupTextFormat, Centred | Wrap, s(4));
}
void Theme::labelPopupNumInitializer(QWidget *w)
{
    applyLabel(w, popupNumberTextFormat, Centred);
}
// With no flags the paragraph value is 0, so just the format is set; alignment, wrapping and
// leading stay as the label has them.
void Theme::labelEditorHeaderInitializer(QWidget *w)
{
    applyLabel(w, editorHeaderLargeTextFormat);
}
void Theme::labelEditorHeaderSublineInitializer(QWidget *w)
{
    applyLabel(w, editorHeaderSmallTextFormat, Wrap);
}
void Theme::labelAppNameInitializer(QWidget *w)
{
    applyLabel(w, appNameTextFormat);
}
void Theme::fieldLabelValueInitializer(QWidget *w)
{
    applyLabel(w, overviewFieldLargeTextFormat, Wrap);
}
// Unlike the plain and small value labels, this one does not ask for wrapping.
void Theme::fieldLabelValueBoldInitializer(QWidget *w)
{
    applyLabel(w, overviewFieldLargeBoldTextFormat);
}
void Theme::fieldLabelValueSmallInitializer(QWidget *w)
{
    applyLabel(w, overviewFieldSmallTextFormat, Wrap);
}
void Theme::fieldLabelNameInitializer(QWidget *w)
{
    applyLabel(w, overviewFieldNameTextFormat);
}
// The product labels are registered empty: they keep the label's own look.
void Theme::productHeadlineLabelInitializer(QWidget *) {}
void Theme::productSublineLabelInitializer(QWidget *) {}
void Theme::productTextLabelInitializer(QWidget *) {}
void Theme::labelTeaserHeadlineInitializer(QWidget *w)
{
    applyLabel(w, teaserLargeTextFormat, Centred | Wrap);
}
void Theme::labelTeaserTextInitializer(QWidget *w)
{
    applyLabel(w, teaserTextFormat, Centred | Wrap, s(8));
}
// Same format and wrapping as labelPrefTextInitializer; the leading is the one difference.
void Theme::leadTextFieldInitializerDefault(QWidget *w)
{
    applyLabel(w, editorTextFormat, Wrap, s(4));
}
void Theme::labelPrefTextInitializer(QWidget *w)
{
    applyLabel(w, editorTextFormat, Wrap);
}
void Theme::labelPrefSmallTextInitializer(QWidget *w)
{
    applyLabel(w, editorSmallTextFormat, Wrap);
}
void Theme::labelPrefHeadlineInitializer(QWidget *w)
{
    applyLabel(w, editorBoldTextFormat, Wrap);
}
void Theme::labelDBSearchRendererInitializer(QWidget *w)
{
    applyLabel(w, searchResultTextFormat);
}
void Theme::labelHeaderDBSearchRendererInitializer(QWidget *w)
{
    applyLabel(w, searchResultHeaderTextFormat);
}

void Theme::contentHeadlineInitializer(QWidget *w)
{
    applyLabel(w, listLargeBoldTextFormat, Wrap);
}
void Theme::contentHeadlineCenterInitializer(QWidget *w)
{
    applyLabel(w, listLargeBoldTextFormat, Centred | Wrap);
}
void Theme::contentDescriptionInitializer(QWidget *w)
{
    applyLabel(w, contentSmallTextFormat, Wrap, s(4));
}
void Theme::contentDescriptionCenterInitializer(QWidget *w)
{
    applyLabel(w, contentSmallTextFormat, Centred | Wrap, s(4));
}

// Works on the label directly instead of through applyLabel, since it also sets hit testing and
// HTML mode. Alignment, wrapping and leading are left alone.
void Theme::leadTextFieldInitializer(QWidget *w)
{
    auto *l = qobject_cast<Label *>(w);
    if (!l)
        return;
    // Touches must reach the renderer and its link sections.
    l->setSimplifiedHitTest(false);
    // A fixed colour: linked text blocks look alike whatever the configured colours.
    l->setTextFormat(TextFormat(EMBEDDED_FONT_FAMILY, s(28), 0x333333));
    l->setHtmlMode(true);
}

// Sets only the list's own background; the rows get their skins in
// overviewListItemRendererInitializer.
void Theme::listLeadsInitializer(QWidget *w)
{
    auto *l = qobject_cast<List *>(w);
    if (!l)
        return;
    l->setBackgroundSkin(Skin::color(COLOR_OVERVIEW_LIST_BG));
}
