/*
 * Pairs the theme's skin builders with initializers that have empty bodies. texture() gives the
 * same default Texture for every name, and the builders test it with isNull() to choose between a
 * flat colour and a scaled image. An initializer leaves its widget as it was, so the widget keeps
 * the look it already has. Nothing here writes to the theme's state, so these functions can be
 * called in any order.
 */
#include "Theme.h"

#include "Model.h"

// Ignores the name and does not consult m_model, so two different names cannot be told apart by
// the result.
Texture Theme::texture(const QString &) const { return {}; }

Skin Theme::nineSlice(const QString &name, const QRect &grid, std::optional<quint32> tint, qreal alpha) const
{
    const Texture t = texture(name);
    // A null texture has nothing to slice, so the skin is a flat fill. A missing tint gives
    // 0xFFFFFF, but a tint of 0x000000 stays black, because value_or() looks at presence and not
    // at the value.
    if (t.isNull())
        return Skin::color(tint.value_or(0xFFFFFF), alpha);
    return Skin::image(t.withGrid(grid).withScale(m_scale), tint, alpha);
}

// QRect takes x, y, width and height, so the centre cell covers columns and rows 6 and 7. The tint
// is passed on still optional, which leaves the white default to nineSlice().
Skin Theme::buttonBg(std::optional<quint32> tint, qreal alpha) const
{
    return nineSlice(QStringLiteral("button-bg-white"), QRect(6, 6, 2, 2), tint, alpha);
}

// The centre cell here is 12 by 12 from (10, 10), so it spans columns and rows 10 to 21.
Skin Theme::inputBg(std::optional<quint32> tint, qreal alpha) const
{
    return nineSlice(QStringLiteral("input-bg-white"), QRect(10, 10, 12, 12), tint, alpha);
}

// The tint is required and there is no alpha parameter, so the fallback needs no white default and
// a half-transparent variant cannot be requested here.
Skin Theme::threeSlice(const QString &name, quint32 tint) const
{
    const Texture t = texture(name);
    if (t.isNull())
        return Skin::color(tint);
    return Skin::image(t.withThreeSlice(34, 60).withScale(m_scale), tint);
}

// Follows the same fallback rule as nineSlice(), but sets no grid on the texture.
Skin Theme::image(const QString &name, std::optional<quint32> tint, qreal alpha) const
{
    const Texture t = texture(name);
    if (t.isNull())
        return Skin::color(tint.value_or(0xFFFFFF), alpha);
    return Skin::image(t.withScale(m_scale), tint, alpha);
}

void Theme::initPopUpManager() {}

// From here on, each function leaves its parameter unnamed and does not touch it. A null pointer
// is therefore accepted, and calling one twice is the same as not calling it.
void Theme::calloutInitializer(QWidget *) {}
void Theme::panelInitializer(QWidget *) {}
void Theme::headerWithoutBackgroundInitializer(QWidget *) {}
void Theme::setPickerListStyle(QWidget *) {}
void Theme::setPickerListSearchStyle(QWidget *) {}
void Theme::setPickerListListStyles(QWidget *) {}
void Theme::pickerListItemRendererInitializer(QWidget *) {}
void Theme::buttonPickerInitializer(QWidget *) {}
void Theme::ocrPickerInitializer(QWidget *) {}
void Theme::overviewListItemRendererInitializer(QWidget *) {}
void Theme::editorValidationListItemRendererInitializer(QWidget *) {}
void Theme::autoCompleteItemRendererInitializer(QWidget *) {}
void Theme::dbSearchRenderer3Initializer(QWidget *) {}
void Theme::dbSearchRenderer4Initializer(QWidget *) {}
void Theme::toggleSwitchInitializer(QWidget *) {}
void Theme::toggleSwitchThumbInitializer(QWidget *) {}
void Theme::toggleSwitchOnTrackInitializer(QWidget *) {}
void Theme::toggleSwitchOffTrackInitializer(QWidget *) {}
void Theme::setSpinnerListStyle(QWidget *) {}
void Theme::dateTimeSpinnerListItemRendererStyles(QWidget *) {}
void Theme::inputInitializer(QWidget *) {}
void Theme::setDropdownSearchInputStyles(QWidget *) {}
void Theme::contentItemInitializer(QWidget *) {}
void Theme::contentHeadlineInitializer(QWidget *) {}
void Theme::contentHeadlineCenterInitializer(QWidget *) {}
void Theme::contentDescriptionInitializer(QWidget *) {}
void Theme::contentDescriptionCenterInitializer(QWidget *) {}
void Theme::labelDebugInitializer(QWidget *) {}
void Theme::labelFieldLabelInitializer(QWidget *) {}
void Theme::labelFieldLabelMandatoryInitializer(QWidget *) {}
void Theme::labelPopupHeadlineInitializer(QWidget *) {}
void Theme::labelPopupTextInitializer(QWidget *) {}
void Theme::labelPopupNumInitializer(QWidget *) {}
void Theme::labelEditorHeaderInitializer(QWidget *) {}
void Theme::labelEditorHeaderSublineInitializer(QWidget *) {}
void Theme::labelAppNameInitializer(QWidget *) {}
void Theme::fieldLabelValueInitializer(QWidget *) {}
void Theme::fieldLabelValueBoldInitializer(QWidget *) {}
void Theme::fieldLabelValueSmallInitializer(QWidget *) {}
void Theme::fieldLabelNameInitializer(QWidget *) {}
void Theme::productHeadlineLabelInitializer(QWidget *) {}
void Theme::productSublineLabelInitializer(QWidget *) {}
void Theme::productTextLabelInitializer(QWidget *) {}
void Theme::labelTeaserHeadlineInitializer(QWidget *) {}
void Theme::labelTeaserTextInitializer(QWidget *) {}
void Theme::leadTextFieldInitializer(QWidget *) {}
void Theme::leadTextFieldInitializerDefault(QWidget *) {}
void Theme::labelPrefTextInitializer(QWidget *) {}
void Theme::labelPrefSmallTextInitializer(QWidget *) {}
void Theme::labelPrefHeadlineInitializer(QWidget *) {}
void Theme::labelDBSearchRendererInitializer(QWidget *) {}
void Theme::labelHeaderDBSearchRendererInitializer(QWidget *) {}
void Theme::listLeadsInitializer(QWidget *) {}
void Theme::buttonInitializer(QWidget *) {}
void Theme::buttonDeleteInitializer(QWidget *) {}
void Theme::buttonFieldInitializer(QWidget *) {}
void Theme::buttonSpecialInitializer(QWidget *) {}
void Theme::buttonSpecialPaddingInitializer(QWidget *) {}
void Theme::buttonHeaderInitializer(QWidget *) {}
void Theme::buttonHeaderBackInitializer(QWidget *) {}
void Theme::buttonSketchInitializer(QWidget *) {}
void Theme::buttonDeleteDateInitializer(QWidget *) {}
void Theme::buttonEditorNextInitializer(QWidget *) {}
void Theme::buttonDateField(QWidget *) {}
void Theme::buttonEditorTextLinkInitializer(QWidget *) {}
void Theme::buttonBarButtonInitializer(QWidget *) {}
void Theme::checkInitializer(QWidget *) {}
void Theme::radioInitializer(QWidget *) {}
void Theme::headerInitializer(QWidget *) {}
void Theme::tabMainInitializer(QWidget *) {}
void Theme::tabMainPhoneInitializer(QWidget *) {}
void Theme::tabCatInitializer(QWidget *) {}
void Theme::tabCatCompactInitializer(QWidget *) {}
void Theme::tabCatLastInitializer(QWidget *) {}
void Theme::tabCatLastCompactInitializer(QWidget *) {}
void Theme::tabPageInitializer(QWidget *) {}
void Theme::tabPageFirstInitializer(QWidget *) {}
void Theme::tabPageLastInitializer(QWidget *) {}
