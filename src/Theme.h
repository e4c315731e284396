#pragma once

#include "kit/MobileTheme.h"
#include "kit/TextFormat.h"
#include "kit/Texture.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <optional>

class Model;
class PopUpContentManager;
class QWidget;
class TextEditorBase;

// The application's look: the configurable colour table, the display scale published to the model, the
// text formats built from the colours, and the styling of every control by class and style name.
//
// Created once at start-up, after the device classification, and kept in `theme` of Model:
//     model.theme = new Theme(true);   // initialises itself from Runtime (density) and Model (isPhone)
//     model.theme->parseXMLColors();   // the stored colours document over the defaults
// Colours and text formats are read when a control is styled, so a colour change reaches the screens only
// when they are built anew.
class Theme : public MobileTheme
{
public:
    // Style names. Screens may use the literal texts; these are the same.
    static inline const QString LABEL_DEBUG = QStringLiteral("label-debug");
    static inline const QString LABEL_FIELD_LABEL = QStringLiteral("label-field-label");
    static inline const QString LABEL_FIELD_LABEL_MANDATORY = QStringLiteral("label-field-label-mandatory");
    static inline const QString LABEL_POPUP_HEADLINE = QStringLiteral("label-popup-headline");
    static inline const QString LABEL_POPUP_TEXT = QStringLiteral("label-popup-text");
    static inline const QString LABEL_POPUP_NUM = QStringLiteral("label-popup-num");
    static inline const QString LABEL_EDITOR_HEADER = QStringLiteral("label-editor-header");
    static inline const QString LABEL_EDITOR_HEADER_SUBLINE = QStringLiteral("label-editor-header-subline");
    static inline const QString LABEL_APPNAME = QStringLiteral("label-appname");
    static inline const QString FIELD_LABEL_VALUE = QStringLiteral("field-label-value");
    static inline const QString FIELD_LABEL_VALUE_BOLD = QStringLiteral("field-label-value-bold");
    static inline const QString FIELD_LABEL_VALUE_SMALL = QStringLiteral("field-label-value-small");
    static inline const QString FIELD_LABEL_NAME = QStringLiteral("field-label-name");
    static inline const QString LABEL_PRODUCT_HEADLINE = QStringLiteral("label-product-headline");
    static inline const QString LABEL_PRODUCT_SUBLINE = QStringLiteral("label-product-subline");
    static inline const QString LABEL_PRODUCT_TEXT = QStringLiteral("label-product-text");
    static inline const QString LABEL_TEASER_HEADLINE = QStringLiteral("label-teaser-headline");
    static inline const QString LABEL_TEASER_TEXT = QStringLiteral("label-teaser-text");
    static inline const QString LEAD_TEXT_FIELD = QStringLiteral("lead-text-field");
    static inline const QString LEAD_TEXT_FIELD_DEFAULT = QStringLiteral("lead-text-field-default");
    static inline const QString LABEL_PREF_TEXT = QStringLiteral("label-pref-text");
    static inline const QString LABEL_PREF_SMALL_TEXT = QStringLiteral("label-pref-small-text");
    static inline const QString LABEL_PREF_HL = QStringLiteral("label-pref-hl");
    static inline const QString LABEL_CONTENT_HL = QStringLiteral("LABEL_CONTENT_HL");
    static inline const QString LABEL_CONTENT_HL_CENTER = QStringLiteral("LABEL_CONTENT_HL_CENTER");
    static inline const QString LABEL_CONTENT_D = QStringLiteral("LABEL_CONTENT_D");
    static inline const QString LABEL_CONTENT_D_CENTER = QStringLiteral("LABEL_CONTENT_D_CENTER");
    static inline const QString LABEL_RENDERER_SEARCH_3 = QStringLiteral("label-renderer-search-3");
    static inline const QString LABEL_RENDERER_SEARCH_3_HEADER =
        QStringLiteral("label-renderer-search-3-header");

    static inline const QString BUTTON_DELETE = QStringLiteral("button-delete");
    static inline const QString BUTTON_FIELD = QStringLiteral("button-field");
    static inline const QString BUTTON_SPECIAL = QStringLiteral("button-special");
    static inline const QString BUTTON_SPECIAL_PADDING = QStringLiteral("button-special-padding");
    static inline const QString BUTTON_HEADER = QStringLiteral("button-header");
    static inline const QString BUTTON_HEADER_BACK = QStringLiteral("button-header-back");
    static inline const QString BUTTON_SKETCH = QStringLiteral("button-sketch");
    // Spelled so on every control that carries it.
    static inline const QString BUTTON_DELETE_DATE = QStringLiteral("button-delte-date");
    static inline const QString BUTTON_EDITOR_NEXT = QStringLiteral("button-editor-next");
    static inline const QString BUTTON_DATE = QStringLiteral("button-date");
    static inline const QString BUTTON_PICKER = QStringLiteral("button-picker");
    static inline const QString BUTTON_OCR_PICKER = QStringLiteral("button-ocr-picker");
    static inline const QString BUTTON_EDITOR_TEXT_LINK = QStringLiteral("button-editor-text-link");
    // Carried by the status popup's button; deliberately not registered, so it gets the default button look.
    static inline const QString BUTTON_CONTENT = QStringLiteral("button-content");

    static inline const QString TAB_MAIN = QStringLiteral("tab-main");
    static inline const QString TAB_MAIN_PHONE = QStringLiteral("tab-main-phone");
    static inline const QString TAB_CAT = QStringLiteral("tab-cat");
    static inline const QString TAB_CAT_COMPACT = QStringLiteral("tab-cat-compact");
    static inline const QString TAB_CAT_LAST = QStringLiteral("tab-cat-last");
    static inline const QString TAB_CAT_LAST_COMPACT = QStringLiteral("tab-cat-last-compact");
    static inline const QString TAB_PAGE = QStringLiteral("tab-page");
    static inline const QString TAB_PAGE_FIRST = QStringLiteral("tab-page-first");
    static inline const QString TAB_PAGE_LAST = QStringLiteral("tab-page-last");

    static inline const QString LIST_LEADS = QStringLiteral("list-leads");
    static inline const QString RENDERER_OVERVIEWLIST = QStringLiteral("renderer-overviewlist");
    static inline const QString ITEM_EDITOR_VALIDATION_LIST = QStringLiteral("item-editor-validation-list");
    static inline const QString RENDERER_AUTO_COMPLETE = QStringLiteral("renderer-auto-complete");
    static inline const QString RENDERER_PICKER = QStringLiteral("renderer-picker");
    static inline const QString RENDERER_SEARCH_3 = QStringLiteral("renderer-search-3");
    static inline const QString RENDERER_SEARCH_4 = QStringLiteral("renderer-search-4");
    static inline const QString INPUT_DROPDOWN_SEARCH = QStringLiteral("input-dropdown-search");

    // Registry keys of the application's controls that have a class-wide style lookup of their own.
    static inline const QString KEY_CHECK_BOX = QStringLiteral("CheckBox");
    static inline const QString KEY_RADIO_BOX = QStringLiteral("RadioBox");
    static inline const QString KEY_PICKER_LIST_SEARCH = QStringLiteral("PickerListSearch");
    static inline const QString KEY_BOTTOM_BORDER_ITEM_RENDERER = QStringLiteral("BottomBorderItemRenderer");
    static inline const QString KEY_OVERVIEW_RENDERER = QStringLiteral("OverviewRenderer");
    static inline const QString KEY_CONTENT_RENDERER = QStringLiteral("ContentRenderer");
    static inline const QString KEY_DB_SEARCH_RENDERER = QStringLiteral("DBSearchRenderer");
    static inline const QString KEY_DB_SEARCH_RENDERER_4COL = QStringLiteral("DBSearchRenderer4Col");

    // The family under which the regular UI font is also known to text renderers of linked text.
    static inline const QString EMBEDDED_FONT_FAMILY = QStringLiteral("SourceSansPro");

    // Runs the whole initialisation with the runtime's screen density, the device class of Model (isPhone)
    // and the runtime's tablet test (screen size in inches).
    explicit Theme(bool scaleToDPI = true);
    ~Theme() override;

    // The whole initialisation: scale and style registrations, default colours, text formats, pop-up
    // backdrops, and SCALE / GRID_UNIT / ICON_SIZE_HEADER of Model. `dpi` is the screen density,
    // `isTablet` the device class (not isPhone); the reference density follows the class. The constructor
    // runs it; tests run it again with densities of their own.
    void initialize(double dpi, bool isTablet);
    // The tablet test by screen size (5.6 inches or more), which picks the pickers' pop-ups. A tall phone
    // may pass it while being a phone.
    void setScreenIsTablet(bool tablet) { m_screenIsTablet = tablet; }
    bool screenIsTablet() const { return m_screenIsTablet; }
    // Pickers open in a callout or a centred panel on tablets (size test passed, no tall-phone flag), in a
    // bottom drawer elsewhere.
    bool opensPickersOnTablet() const;
    // A new pop-up content manager for `picker` (its parent), chosen by the device.
    PopUpContentManager *createPickerPopUpContentManager(QWidget *picker, bool searchable) const;

    // Applies `colors` of Model over the current colours, then rebuilds the text formats.
    void parseXMLColors();
    // Every colour back to its default, then the text formats are rebuilt.
    void writeDefaultColors();

    // Colour members, 0xRRGGBB (the full 32-bit value a document gives is kept; drawing uses the low 24
    // bits).
    quint32 COLOR_MAIN_TAB_BG = 0xEFF0F3;
    quint32 COLOR_MAIN_TAB_LINE = 0x989494;
    quint32 COLOR_MAIN_TAB_TEXT = 0x989494;
    quint32 COLOR_MAIN_TAB_TEXT_SELECTED = 0x034266;
    quint32 COLOR_BUTTON_CONTENT_BG = 0x003A6C;
    quint32 COLOR_BUTTON_CONTENT_BG_DOWN = 0x034266;
    quint32 COLOR_BUTTON_CONTENT_TEXT = 0xFFFFFF;
    quint32 COLOR_BUTTON_CONTENT_DELETE_BG = 0xBF181F;
    quint32 COLOR_BUTTON_CONTENT_DELETE_TEXT = 0xFFFFFF;
    quint32 COLOR_BUTTON_FIELD_BG = 0xEFF0F3;
    quint32 COLOR_BUTTON_FIELD_TEXT = 0x034266;
    quint32 COLOR_EDITOR_LABEL = 0x5C5D5E;
    quint32 COLOR_EDITOR_LABEL_MANDATORY = 0xFF0000;
    quint32 COLOR_EDITOR_FIELD = 0xEFF0F3;
    quint32 COLOR_EDITOR_FIELD_SELECTED = 0x034266;
    quint32 COLOR_EDITOR_ICON = 0x003A6C;
    quint32 COLOR_EDITOR_TEXT = 0x000000;
    quint32 COLOR_EDITOR_TEXT_LINK = 0x0573B2;
    quint32 COLOR_EDITOR_TAB_BG = 0xEFF0F3;
    quint32 COLOR_EDITOR_TAB_BG_SELECTED = 0x0573B2;
    quint32 COLOR_EDITOR_TAB_TEXT = 0x034266;
    quint32 COLOR_EDITOR_TAB_TEXT_SELECTED = 0xFFFFFF;
    quint32 COLOR_EDITOR_SUBTAB_BG = 0xEFF0F3;
    quint32 COLOR_EDITOR_SUBTAB_BG_SELECTED = 0x0573B2;
    quint32 COLOR_EDITOR_SUBTAB_TEXT = 0x034266;
    quint32 COLOR_EDITOR_SUBTAB_TEXT_SELECTED = 0xFFFFFF;
    quint32 COLOR_HEADER_BG = 0xEFF0F3;
    quint32 COLOR_HEADER_TEXT = 0x034266;
    quint32 COLOR_HEADER_TEXT_SUBLINE = 0x989494;
    quint32 COLOR_OVERVIEW_LIST_BG = 0xFFFFFF;
    quint32 COLOR_OVERVIEW_LIST_BORDER = 0xEFF0F3;
    quint32 COLOR_OVERVIEW_LIST_ITEM_BG = 0xFFFFFF;
    quint32 COLOR_OVERVIEW_LIST_ITEM_BG_SELECTED = 0x0573B2;
    quint32 COLOR_OVERVIEW_LIST_ITEM_TEXT = 0x034266;
    quint32 COLOR_OVERVIEW_LIST_ITEM_TEXT_SELECTED = 0xFFFFFF;
    quint32 COLOR_OVERVIEW_LIST_ITEM_SUBLINE = 0x989494;
    quint32 COLOR_OVERVIEW_LIST_ITEM_SUBLINE_SELECTED = 0x989494;
    quint32 COLOR_OVERVIEW_LABEL = 0x989494;
    quint32 COLOR_OVERVIEW_TEXT = 0x034266;
    quint32 COLOR_POPUP_LIST_ITEM_BG = 0xFFFFFF;
    quint32 COLOR_POPUP_LIST_ITEM_BG_SELECTED = 0x0573B2;
    quint32 COLOR_CONTENT_FOLDER_ITEM_TEXT = 0x989494;

    // One colour of the table: its member (and document element) name, the member and its default.
    struct ColorEntry
    {
        const char *name;
        quint32 Theme::*member;
        quint32 defaultValue;
    };
    // The colour table in reset and parse order.
    static const QList<ColorEntry> &colorTable();

    // Text formats, rebuilt from the colours by every colour change. Read by the stylings below.
    TextFormat headerTextFormat;
    TextFormat mainMenuLargeTextFormat;
    TextFormat mainMenuLargeSelectedTextFormat;
    TextFormat mainMenuSmallTextFormat;
    TextFormat mainMenuSmallSelectedTextFormat;
    TextFormat editorSmallTextFormat;
    TextFormat editorTextFormat;
    TextFormat editorBoldTextFormat;
    TextFormat editorHeaderLargeTextFormat;
    TextFormat editorHeaderSmallTextFormat;
    TextFormat editorLinkTextFormat;
    TextFormat editorLargeTextFormat;
    TextFormat editorTabLargeTextFormat;
    TextFormat editorTabLargeSelectedTextFormat;
    TextFormat editorTabSmallTextFormat;
    TextFormat editorTabSmallSelectedTextFormat;
    TextFormat editorPageTabTextFormat;
    TextFormat editorPageTabSelectedTextFormat;
    TextFormat buttonTextFormat;
    TextFormat buttonFieldTextFormat;
    TextFormat buttonDeleteTextFormat;
    TextFormat buttonSpecialTextFormat;
    TextFormat buttonHeaderTextFormat;
    TextFormat buttonSmallTextFormat;
    TextFormat listMediumTextFormat;
    TextFormat listMediumSelectedTextFormat;
    TextFormat listLargeBoldTextFormat;
    TextFormat listLargeBoldSelectedTextFormat;
    TextFormat listSmallTextFormat;
    TextFormat listSmallSelectedTextFormat;
    TextFormat contentSmallTextFormat;
    TextFormat searchResultTextFormat;
    TextFormat searchResultHeaderTextFormat;
    TextFormat appNameTextFormat;
    TextFormat debugTextFormat;
    TextFormat editorLabelTextFormat;
    TextFormat editorLabelMandatoryTextFormat;
    TextFormat popupHeadlineTextFormat;
    TextFormat popupNumberTextFormat;
    TextFormat popupTextFormat;
    TextFormat overviewFieldLargeTextFormat;
    TextFormat overviewFieldLargeBoldTextFormat;
    TextFormat overviewFieldSmallTextFormat;
    TextFormat overviewFieldNameTextFormat;
    TextFormat teaserTextFormat;
    TextFormat teaserLargeTextFormat;

    // The ready-made theme's prompt and disabled text formats, as the stylings use them.
    TextFormat lightTextFormat() const;
    TextFormat disabledTextFormat() const;

    // Stylings; the registry calls them with the control being styled.
    // Pop-ups, pickers, list rows and inputs.
    void calloutInitializer(QWidget *w);
    void panelInitializer(QWidget *w);
    void headerWithoutBackgroundInitializer(QWidget *w);
    void setPickerListStyle(QWidget *w);
    void setPickerListSearchStyle(QWidget *w);
    void setPickerListListStyles(QWidget *w);
    void pickerListItemRendererInitializer(QWidget *w);
    void buttonPickerInitializer(QWidget *w);
    void ocrPickerInitializer(QWidget *w);
    void overviewListItemRendererInitializer(QWidget *w);
    void editorValidationListItemRendererInitializer(QWidget *w);
    void autoCompleteItemRendererInitializer(QWidget *w);
    void dbSearchRenderer3Initializer(QWidget *w);
    void dbSearchRenderer4Initializer(QWidget *w);
    void toggleSwitchInitializer(QWidget *w);
    void toggleSwitchThumbInitializer(QWidget *w);
    void toggleSwitchOnTrackInitializer(QWidget *w);
    void toggleSwitchOffTrackInitializer(QWidget *w);
    void setSpinnerListStyle(QWidget *w);
    void dateTimeSpinnerListItemRendererStyles(QWidget *w);
    void inputInitializer(QWidget *w);
    void setDropdownSearchInputStyles(QWidget *w);
    // The look of kit controls that have no styling of their own above, in the theme's colours.
    void textAreaInitializer(QWidget *w);
    // The look text inputs and text areas share.
    void editorFieldLook(TextEditorBase *t);
    void listItemRendererInitializer(QWidget *w);
    void spinnerListItemRendererInitializer(QWidget *w);
    void toggleButtonInitializer(QWidget *w);
    void contentItemInitializer(QWidget *w);
    void contentHeadlineInitializer(QWidget *w);
    void contentHeadlineCenterInitializer(QWidget *w);
    void contentDescriptionInitializer(QWidget *w);
    void contentDescriptionCenterInitializer(QWidget *w);
    // Labels and the lead list.
    void labelDebugInitializer(QWidget *w);
    void labelFieldLabelInitializer(QWidget *w);
    void labelFieldLabelMandatoryInitializer(QWidget *w);
    void labelPopupHeadlineInitializer(QWidget *w);
    void labelPopupTextInitializer(QWidget *w);
    void labelPopupNumInitializer(QWidget *w);
    void labelEditorHeaderInitializer(QWidget *w);
    void labelEditorHeaderSublineInitializer(QWidget *w);
    void labelAppNameInitializer(QWidget *w);
    void fieldLabelValueInitializer(QWidget *w);
    void fieldLabelValueBoldInitializer(QWidget *w);
    void fieldLabelValueSmallInitializer(QWidget *w);
    void fieldLabelNameInitializer(QWidget *w);
    void productHeadlineLabelInitializer(QWidget *w);
    void productSublineLabelInitializer(QWidget *w);
    void productTextLabelInitializer(QWidget *w);
    void labelTeaserHeadlineInitializer(QWidget *w);
    void labelTeaserTextInitializer(QWidget *w);
    void leadTextFieldInitializer(QWidget *w);
    void leadTextFieldInitializerDefault(QWidget *w);
    void labelPrefTextInitializer(QWidget *w);
    void labelPrefSmallTextInitializer(QWidget *w);
    void labelPrefHeadlineInitializer(QWidget *w);
    void labelDBSearchRendererInitializer(QWidget *w);
    void labelHeaderDBSearchRendererInitializer(QWidget *w);
    void listLeadsInitializer(QWidget *w);
    // Buttons, checks, radios, headers and tabs.
    void buttonInitializer(QWidget *w);
    void buttonDeleteInitializer(QWidget *w);
    void buttonFieldInitializer(QWidget *w);
    void buttonSpecialInitializer(QWidget *w);
    void buttonSpecialPaddingInitializer(QWidget *w);
    void buttonHeaderInitializer(QWidget *w);
    void buttonHeaderBackInitializer(QWidget *w);
    void buttonSketchInitializer(QWidget *w);
    void buttonDeleteDateInitializer(QWidget *w);
    void buttonEditorNextInitializer(QWidget *w);
    void buttonDateField(QWidget *w);
    void buttonEditorTextLinkInitializer(QWidget *w);
    void buttonBarButtonInitializer(QWidget *w);
    void checkInitializer(QWidget *w);
    void radioInitializer(QWidget *w);
    void headerInitializer(QWidget *w);
    void tabMainInitializer(QWidget *w);
    void tabMainPhoneInitializer(QWidget *w);
    void tabCatInitializer(QWidget *w);
    void tabCatCompactInitializer(QWidget *w);
    void tabCatLastInitializer(QWidget *w);
    void tabCatLastCompactInitializer(QWidget *w);
    void tabPageInitializer(QWidget *w);
    void tabPageFirstInitializer(QWidget *w);
    void tabPageLastInitializer(QWidget *w);

protected:
    void initializeStyleProviders() override;

private:
    void initializeFontFormats();
    void initPopUpManager();
    // Publishes the scale to the model.
    void writeModelScale();

    // Skins and textures from the atlas of Model. Without an atlas (or without the texture) a skin falls
    // back to a plain fill in the tint colour, so the look stays readable.
    Texture texture(const QString &name) const;
    Skin nineSlice(const QString &name, const QRect &grid, std::optional<quint32> tint,
                   qreal alpha = 1.0) const;
    Skin buttonBg(std::optional<quint32> tint, qreal alpha = 1.0) const;
    Skin inputBg(std::optional<quint32> tint, qreal alpha = 1.0) const;
    Skin threeSlice(const QString &name, quint32 tint) const;
    Skin image(const QString &name, std::optional<quint32> tint, qreal alpha = 1.0) const;
    // Typed text and prompt formats that read on the focused input background.
    TextFormat focusedInputTextFormat() const;
    TextFormat focusedInputPromptFormat() const;
    // Gives a list row its bottom divider: a plain rectangle 2 high in `color`.
    void setBorderBottomSkin(QWidget *row, quint32 color) const;
    qreal s(qreal designUnits) const { return designUnits * m_scale; }
    // Design units times the scale, in whole pixels for the controls that take integers.
    int px(qreal designUnits) const { return qRound(designUnits * m_scale); }

    Model &m_model;
    bool m_screenIsTablet = true;
};
