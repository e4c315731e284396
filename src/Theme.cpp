/*
 * Turns the colour table, the display scale and the UI font into the values that controls are
 * styled from. The constructor runs the whole set-up through initialize: scale and style
 * registrations first, then default colours, text formats, pop-ups and the model's sizes. The
 * registrations store only callbacks, so the order of colours and registrations does not matter,
 * but text formats copy colour and scale and must be rebuilt after either changes. parseXMLColors
 * later lays the model's colours document over the table and rebuilds the formats in the same way.
 */
#include "Theme.h"

#include "Model.h"
#include "kit/ButtonGroup.h"
#include "kit/DateTimeSpinner.h"
#include "kit/List.h" // PickerList.h needs the complete List
#include "kit/Panel.h"
#include "kit/PickerList.h"
#include "kit/SpinnerList.h"
#include "kit/ToggleSwitch.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "utils/ColorUtil.h"
#include "utils/XmlUtil.h"

#include <QFont>
#include <cmath>

namespace {
// Asks for the loaded UI font's family and puts a fixed name in its place when the answer is
// empty, so the theme's font name is never an empty string.
QString uiFontFamilyName()
{
    const QString family = uiFontFamily();
    // Without the embedded font (no GUI application yet) the name still picks it once it is loaded.
    return family.isEmpty() ? QStringLiteral("Source Sans Pro") : family;
}
} // namespace

// The scale, registrations, colours and formats are all set up in the body, not in the base
// constructor: only here is the object already a Theme, so that virtual calls reach this class's
// initializeStyleProviders. The model must already hold the final isPhone, since it is read once
// here and not watched.
Theme::Theme(bool scaleToDPI) : MobileTheme(scaleToDPI), m_model(Model::getInstance())
{
    // The embedded resources also make "SourceSansPro", the face of linked text, resolve to this font.
    setFontName(uiFontFamilyName());
    // The device class was settled before the theme is created; the density comes from the runtime.
    const Runtime &runtime = Runtime::getInstance();
    // Has to come before the size test below, because initialize also writes m_screenIsTablet,
    // from the device class.
    initialize(runtime.screenDpi(), !m_model.isPhone);
    const Runtime::DeviceClass device = runtime.deviceClass();
    // Replaces the value initialize has just set. A device with isPhone true whose screen reaches
    // the inch limit thus gets false first and true here, and keeps its phone scaling while its
    // pickers may be chosen by size. An unknown density gives no usable size in inches and counts
    // as a tablet.
    m_screenIsTablet = device.densityUnknown || device.inches >= Runtime::TABLET_MIN_INCHES;
}

Theme::~Theme() = default;

// Pairs each document element name with the member it sets and its default. Pointers to members
// name no particular object, so one table serves every Theme. A new colour needs a row here,
// otherwise neither the reset nor the document reaches it.
const QList<Theme::ColorEntry> &Theme::colorTable()
{
    // Built on the first call and kept, so the returned reference stays valid. The third column
    // decides the defaults: the initialisers in the class are overwritten from it during
    // construction, so a default changed only there has no effect.
    static const QList<ColorEntry> table = {
        {"COLOR_MAIN_TAB_BG", &Theme::COLOR_MAIN_TAB_BG, 0xEFF0F3},
        {"COLOR_MAIN_TAB_LINE", &Theme::COLOR_MAIN_TAB_LINE, 0x989494},
        {"COLOR_MAIN_TAB_TEXT", &Theme::COLOR_MAIN_TAB_TEXT, 0x989494},
        {"COLOR_MAIN_TAB_TEXT_SELECTED", &Theme::COLOR_MAIN_TAB_TEXT_SELECTED, 0x034266},
        {"COLOR_BUTTON_CONTENT_BG", &Theme::COLOR_BUTTON_CONTENT_BG, 0x003A6C},
        {"COLOR_BUTTON_CONTENT_BG_DOWN", &Theme::COLOR_BUTTON_CONTENT_BG_DOWN, 0x034266},
        {"COLOR_BUTTON_CONTENT_TEXT", &Theme::COLOR_BUTTON_CONTENT_TEXT, 0xFFFFFF},
        {"COLOR_BUTTON_CONTENT_DELETE_BG", &Theme::COLOR_BUTTON_CONTENT_DELETE_BG, 0xBF181F},
        {"COLOR_BUTTON_CONTENT_DELETE_TEXT", &Theme::COLOR_BUTTON_CONTENT_DELETE_TEXT, 0xFFFFFF},
        {"COLOR_BUTTON_FIELD_BG", &Theme::COLOR_BUTTON_FIELD_BG, 0xEFF0F3},
        {"COLOR_BUTTON_FIELD_TEXT", &Theme::COLOR_BUTTON_FIELD_TEXT, 0x034266},
        {"COLOR_EDITOR_LABEL", &Theme::COLOR_EDITOR_LABEL, 0x5C5D5E},
        {"COLOR_EDITOR_LABEL_MANDATORY", &Theme::COLOR_EDITOR_LABEL_MANDATORY, 0xFF0000},
        {"COLOR_EDITOR_FIELD", &Theme::COLOR_EDITOR_FIELD, 0xEFF0F3},
        {"COLOR_EDITOR_FIELD_SELECTED", &Theme::COLOR_EDITOR_FIELD_SELECTED, 0x034266},
        {"COLOR_EDITOR_ICON", &Theme::COLOR_EDITOR_ICON, 0x003A6C},
        {"COLOR_EDITOR_TEXT", &Theme::COLOR_EDITOR_TEXT, 0x000000},
        {"COLOR_EDITOR_TEXT_LINK", &Theme::COLOR_EDITOR_TEXT_LINK, 0x0573B2},
        {"COLOR_EDITOR_TAB_BG", &Theme::COLOR_EDITOR_TAB_BG, 0xEFF0F3},
        {"COLOR_EDITOR_TAB_BG_SELECTED", &Theme::COLOR_EDITOR_TAB_BG_SELECTED, 0x0573B2},
        {"COLOR_EDITOR_TAB_TEXT", &Theme::COLOR_EDITOR_TAB_TEXT, 0x034266},
        {"COLOR_EDITOR_TAB_TEXT_SELECTED", &Theme::COLOR_EDITOR_TAB_TEXT_SELECTED, 0xFFFFFF},
        {"COLOR_EDITOR_SUBTAB_BG", &Theme::COLOR_EDITOR_SUBTAB_BG, 0xEFF0F3},
        {"COLOR_EDITOR_SUBTAB_BG_SELECTED", &Theme::COLOR_EDITOR_SUBTAB_BG_SELECTED, 0x0573B2},
        {"COLOR_EDITOR_SUBTAB_TEXT", &Theme::COLOR_EDITOR_SUBTAB_TEXT, 0x034266},
        {"COLOR_EDITOR_SUBTAB_TEXT_SELECTED", &Theme::COLOR_EDITOR_SUBTAB_TEXT_SELECTED, 0xFFFFFF},
        {"COLOR_HEADER_BG", &Theme::COLOR_HEADER_BG, 0xEFF0F3},
        {"COLOR_HEADER_TEXT", &Theme::COLOR_HEADER_TEXT, 0x034266},
        {"COLOR_HEADER_TEXT_SUBLINE", &Theme::COLOR_HEADER_TEXT_SUBLINE, 0x989494},
        {"COLOR_OVERVIEW_LIST_BG", &Theme::COLOR_OVERVIEW_LIST_BG, 0xFFFFFF},
        {"COLOR_OVERVIEW_LIST_BORDER", &Theme::COLOR_OVERVIEW_LIST_BORDER, 0xEFF0F3},
        {"COLOR_OVERVIEW_LIST_ITEM_BG", &Theme::COLOR_OVERVIEW_LIST_ITEM_BG, 0xFFFFFF},
        {"COLOR_OVERVIEW_LIST_ITEM_BG_SELECTED", &Theme::COLOR_OVERVIEW_LIST_ITEM_BG_SELECTED, 0x0573B2},
        {"COLOR_OVERVIEW_LIST_ITEM_TEXT", &Theme::COLOR_OVERVIEW_LIST_ITEM_TEXT, 0x034266},
        {"COLOR_OVERVIEW_LIST_ITEM_TEXT_SELECTED", &Theme::COLOR_OVERVIEW_LIST_ITEM_TEXT_SELECTED, 0xFFFFFF},
        {"COLOR_OVERVIEW_LIST_ITEM_SUBLINE", &Theme::COLOR_OVERVIEW_LIST_ITEM_SUBLINE, 0x989494},
        {"COLOR_OVERVIEW_LIST_ITEM_SUBLINE_SELECTED", &Theme::COLOR_OVERVIEW_LIST_ITEM_SUBLINE_SELECTED,
         0x989494},
        {"COLOR_OVERVIEW_LABEL", &Theme::COLOR_OVERVIEW_LABEL, 0x989494},
        {"COLOR_OVERVIEW_TEXT", &Theme::COLOR_OVERVIEW_TEXT, 0x034266},
        {"COLOR_POPUP_LIST_ITEM_BG", &Theme::COLOR_POPUP_LIST_ITEM_BG, 0xFFFFFF},
        {"COLOR_POPUP_LIST_ITEM_BG_SELECTED", &Theme::COLOR_POPUP_LIST_ITEM_BG_SELECTED, 0x0573B2},
        {"COLOR_CONTENT_FOLDER_ITEM_TEXT", &Theme::COLOR_CONTENT_FOLDER_ITEM_TEXT, 0x989494},
    };
    return table;
}

// Can be run again with another density, but it puts every colour back to its default, so a
// colours document has to be applied anew with parseXMLColors afterwards.
void Theme::initialize(double dpi, bool isTablet)
{
    // Takes the device class as a first answer to the size test. A caller that needs the two to
    // differ must set m_screenIsTablet after this method, as the constructor does.
    m_screenIsTablet = isTablet;
    // Scale, then the style registrations (initializeStyleProviders).
    MobileTheme::initialize(dpi, isTablet);
    // Needs the new scale, since the text formats rebuilt with the colours multiply their sizes by
    // m_scale.
    writeDefaultColors();
    initializeFontFormats();
    initPopUpManager();
    // Comes after the base class has set m_scale; run earlier, it would publish the scale of the
    // previous run.
    writeModelScale();
}

// Copies the scale into the model along with two sizes in whole pixels derived from it. At scale
// 1.5 the grid unit is 96 and the header icon 72; at 0.33 the products 21.12 and 15.84 become 21
// and 15.
void Theme::writeModelScale()
{
    m_model.SCALE = m_scale;
    // Cut, not rounded; the small allowance keeps products like 64 x 1.5 from landing just below a whole
    // number.
    m_model.GRID_UNIT = int(std::floor(64.0 * m_scale + 1e-9));
    // Cut like the grid unit, whereas px() rounds: at scale 0.33 this gives 15 but px(48) gives
    // 16. Code that must line up with the header icon should read this value instead of computing
    // its own.
    m_model.ICON_SIZE_HEADER = int(std::floor(48.0 * m_scale + 1e-9));
}

// Resets the members through the table, so colours taken from an earlier document are gone as
// well.
void Theme::writeDefaultColors()
{
    for (const ColorEntry &c : colorTable())
        this->*c.member = c.defaultValue;
    initializeFontFormats();
}

// Works on top of the current colours, not the defaults: a colour the document leaves out keeps
// whatever value it has. To switch from one document to another without remnants, call
// writeDefaultColors first.
void Theme::parseXMLColors()
{
    const XmlElement &doc = m_model.colors;
    // An empty document changes no colour; the formats are still rebuilt below, from the same
    // values.
    if (!doc.isEmpty()) {
        // The table drives the search, so elements whose names are not in it are ignored and the
        // order of elements in the document plays no part.
        for (const ColorEntry &c : colorTable()) {
            // Counted anew for each colour: none keeps the current value, one is read, and more
            // than one is handled as a case of its own.
            int count = 0;
            pugi::xml_node found;
            // Looks at direct children of the document's node only, matching the name exactly,
            // including case; a colour nested deeper is not found.
            for (pugi::xml_node n : doc.node().children(c.name)) {
                if (!count)
                    found = n;
                // Counting goes on past the first match, as that is how a repeated element is
                // noticed.
                ++count;
            }
            if (!count)
                continue;
            if (count > 1) {
                // Several elements of one name read as their joint markup, which is no colour text.
                this->*c.member = 0;
                // Skips the parsing, so the first element's text does not count either: two
                // COLOR_HEADER_BG elements give 0, which is black, and not the first value or the
                // default.
                continue;
            }
            const QString text = Xml::text(found).trimmed();
            // An element that is empty or holds only white space counts as not given and leaves
            // the colour alone, unlike a repeated one, which sets it to 0.
            if (text.isEmpty())
                continue;
            this->*c.member = ColorUtil::stringToUint(text);
        }
    }
    // Outside the loop and the emptiness test, so it runs once per call, after all colours are in
    // place. Without it labels and buttons would still get the old text colours while fills used
    // the new ones.
    initializeFontFormats();
}

// Fills every text format member from the current colours and scale. Sizes are design units: 28 at
// scale 0.5 becomes 14. The formats hold copies of the colours, so assigning a COLOR_ member
// directly does not change them until this runs again.
void Theme::initializeFontFormats()
{
    const QString regular = regularFontName();
    const QString bold = boldFontName();
    auto R = [&](qreal size, quint32 color) {
        return TextFormat(regular, size * m_scale, color, QFont::Normal);
    };
    // Names the bold font and also asks for bold weight, as R does with the regular font and
    // normal weight.
    auto B = [&](qreal size, quint32 color) { return TextFormat(bold, size * m_scale, color, QFont::Bold); };

    headerTextFormat = B(36, COLOR_HEADER_TEXT);
    mainMenuLargeTextFormat = B(28, COLOR_MAIN_TAB_TEXT);
    mainMenuLargeSelectedTextFormat = B(28, COLOR_MAIN_TAB_TEXT_SELECTED);
    mainMenuSmallTextFormat = B(20, COLOR_MAIN_TAB_TEXT);
    mainMenuSmallSelectedTextFormat = B(20, COLOR_MAIN_TAB_TEXT_SELECTED);
    editorSmallTextFormat = R(24, COLOR_EDITOR_TEXT);
    editorTextFormat = R(28, COLOR_EDITOR_TEXT);
    editorBoldTextFormat = B(28, COLOR_EDITOR_TEXT);
    editorHeaderLargeTextFormat = B(40, COLOR_HEADER_TEXT);
    editorHeaderSmallTextFormat = R(24, COLOR_HEADER_TEXT_SUBLINE);
    editorLinkTextFormat = R(28, COLOR_EDITOR_TEXT_LINK);
    editorLargeTextFormat = R(32, COLOR_EDITOR_LABEL);
    editorTabLargeTextFormat = B(28, COLOR_EDITOR_TAB_TEXT);
    editorTabLargeSelectedTextFormat = B(28, COLOR_EDITOR_TAB_TEXT_SELECTED);
    // The small tab text is only slightly smaller than the large one, 26 against 28 units, or 13
    // against 14 at scale 0.5.
    editorTabSmallTextFormat = B(26, COLOR_EDITOR_TAB_TEXT);
    editorTabSmallSelectedTextFormat = B(26, COLOR_EDITOR_TAB_TEXT_SELECTED);
    editorPageTabTextFormat = B(28, COLOR_EDITOR_SUBTAB_TEXT);
    editorPageTabSelectedTextFormat = B(28, COLOR_EDITOR_SUBTAB_TEXT_SELECTED);
    buttonTextFormat = B(28, COLOR_BUTTON_CONTENT_TEXT);
    buttonFieldTextFormat = B(28, COLOR_BUTTON_FIELD_TEXT);
    buttonDeleteTextFormat = B(28, COLOR_BUTTON_CONTENT_DELETE_TEXT);
    buttonSpecialTextFormat = B(40, COLOR_EDITOR_TEXT);
    buttonHeaderTextFormat = B(30, COLOR_HEADER_TEXT);
    buttonSmallTextFormat = R(24, COLOR_EDITOR_TAB_TEXT);
    listMediumTextFormat = R(28, COLOR_OVERVIEW_LIST_ITEM_TEXT);
    listMediumSelectedTextFormat = R(28, COLOR_OVERVIEW_LIST_ITEM_TEXT_SELECTED);
    listLargeBoldTextFormat = B(36, COLOR_OVERVIEW_LIST_ITEM_TEXT);
    listLargeBoldSelectedTextFormat = B(36, COLOR_OVERVIEW_LIST_ITEM_TEXT_SELECTED);
    // Same size as the medium list text; only the colour sets it apart. The default subline
    // colours for the plain and the selected state are both 0x989494, so the two formats look
    // alike until a document changes one of them.
    listSmallTextFormat = R(28, COLOR_OVERVIEW_LIST_ITEM_SUBLINE);
    listSmallSelectedTextFormat = R(28, COLOR_OVERVIEW_LIST_ITEM_SUBLINE_SELECTED);
    contentSmallTextFormat = R(28, COLOR_CONTENT_FOLDER_ITEM_TEXT);
    // The colours of this format and the next three are fixed numbers, so a colours document does
    // not reach them. The app name uses the same value as the default header text but does not
    // follow it when that changes.
    searchResultTextFormat = R(28, 0x222222);
    searchResultHeaderTextFormat = B(30, 0x222222);
    appNameTextFormat = B(36, 0x034266);
    debugTextFormat = B(28, 0xFF0000);
    editorLabelTextFormat = B(28, COLOR_EDITOR_LABEL);
    editorLabelMandatoryTextFormat = B(28, COLOR_EDITOR_LABEL_MANDATORY);
    // The three pop-up formats have fixed colours too; they stay as they are whatever the document
    // says.
    popupHeadlineTextFormat = B(36, 0x5C5D5E);
    popupNumberTextFormat = B(72, 0x989494);
    popupTextFormat = R(28, 0x5C5D5E);
    overviewFieldLargeTextFormat = R(40, COLOR_OVERVIEW_TEXT);
    overviewFieldLargeBoldTextFormat = B(40, COLOR_OVERVIEW_TEXT);
    // Bold in spite of its plain name, unlike the large format, which has a regular and a bold
    // form.
    overviewFieldSmallTextFormat = B(30, COLOR_OVERVIEW_TEXT);
    overviewFieldNameTextFormat = B(20, COLOR_OVERVIEW_LABEL);
    teaserTextFormat = R(28, COLOR_EDITOR_LABEL);
    teaserLargeTextFormat = B(30, COLOR_EDITOR_LABEL);
}

// Built on each call from the present scale, so it needs no rebuilding; its grey is not part of
// the colour table.
TextFormat Theme::lightTextFormat() const
{
    // Prompts: regular weight in a light grey.
    return TextFormat(regularFontName(), 28 * m_scale, 0x9A9A9A, QFont::Normal);
}

// Same size and weight as the prompt format, in a slightly darker grey, and likewise independent
// of the colour table.
TextFormat Theme::disabledTextFormat() const
{
    return TextFormat(regularFontName(), 28 * m_scale, 0x8A8A8A, QFont::Normal);
}

// Ties control classes and style names to the styling methods. setDefault gives the look of a
// whole class, add the look for one style name within a class. Nothing is styled here; the methods
// run when the registry is handed a control, and read the colours and formats of that moment.
void Theme::initializeStyleProviders()
{
    // The ready-made styles go in first so that the defaults set below replace them; called last,
    // it would put its own looks back over these.
    MobileTheme::initializeStyleProviders();
    StyleRegistry &r = registry();
    // Wraps a styling method into a callback for the registry. The method pointer is copied
    // because the parameter is gone once fn returns. The callback also keeps this theme's address,
    // so it must not be called after the theme is destroyed.
    auto fn = [this](void (Theme::*styler)(QWidget *)) {
        return [this, styler](QWidget *w) { (this->*styler)(w); };
    };

    // Class defaults.
    r.setDefault(QStringLiteral("TextInput"), fn(&Theme::inputInitializer));
    // Auto-complete inputs look like every other input.
    r.setDefault(QStringLiteral("AutoComplete"), fn(&Theme::inputInitializer));
    r.setDefault(QStringLiteral("Button"), fn(&Theme::buttonInitializer));
    r.setDefault(QStringLiteral("PickerList"), fn(&Theme::setPickerListStyle));
    r.setDefault(KEY_PICKER_LIST_SEARCH, fn(&Theme::setPickerListSearchStyle));
    r.setDefault(QStringLiteral("Callout"), fn(&Theme::calloutInitializer));
    r.setDefault(KEY_CHECK_BOX, fn(&Theme::checkInitializer));
    r.setDefault(KEY_RADIO_BOX, fn(&Theme::radioInitializer));
    r.setDefault(QStringLiteral("ToggleSwitch"), fn(&Theme::toggleSwitchInitializer));
    r.setDefault(KEY_CONTENT_RENDERER, fn(&Theme::contentItemInitializer));
    r.setDefault(QStringLiteral("SpinnerList"), fn(&Theme::setSpinnerListStyle));
    // The ready-made look of panels and headers, replaced.
    r.setDefault(QStringLiteral("Panel"), fn(&Theme::panelInitializer));
    r.setDefault(QStringLiteral("Header"), fn(&Theme::headerInitializer));
    // Headers that carry the panel's style name get a look without a background, while other
    // headers keep the default above.
    r.add(QStringLiteral("Header"), Panel::HEADER_STYLE_NAME, fn(&Theme::headerWithoutBackgroundInitializer));

    // Labels, in registration order.
    const QString label = QStringLiteral("Label");
    // The first argument has to be the class key of the control that carries the name; a label's
    // style name registered under another key would not describe a label.
    r.add(label, LABEL_DEBUG, fn(&Theme::labelDebugInitializer));
    r.add(label, LABEL_FIELD_LABEL, fn(&Theme::labelFieldLabelInitializer));
    r.add(label, LABEL_FIELD_LABEL_MANDATORY, fn(&Theme::labelFieldLabelMandatoryInitializer));
    r.add(label, LABEL_POPUP_HEADLINE, fn(&Theme::labelPopupHeadlineInitializer));
    r.add(label, LABEL_POPUP_TEXT, fn(&Theme::labelPopupTextInitializer));
    r.add(label, LABEL_POPUP_NUM, fn(&Theme::labelPopupNumInitializer));
    r.add(label, LABEL_EDITOR_HEADER, fn(&Theme::labelEditorHeaderInitializer));
    r.add(label, LABEL_EDITOR_HEADER_SUBLINE, fn(&Theme::labelEditorHeaderSublineInitializer));
    r.add(label, LABEL_APPNAME, fn(&Theme::labelAppNameInitializer));
    r.add(label, FIELD_LABEL_VALUE, fn(&Theme::fieldLabelValueInitializer));
    r.add(label, FIELD_LABEL_VALUE_BOLD, fn(&Theme::fieldLabelValueBoldInitializer));
    r.add(label, FIELD_LABEL_VALUE_SMALL, fn(&Theme::fieldLabelValueSmallInitializer));
    r.add(label, FIELD_LABEL_NAME, fn(&Theme::fieldLabelNameInitializer));
    r.add(label, LABEL_PRODUCT_HEADLINE, fn(&Theme::productHeadlineLabelInitializer));
    r.add(label, LABEL_PRODUCT_SUBLINE, fn(&Theme::productSublineLabelInitializer));
    r.add(label, LABEL_PRODUCT_TEXT, fn(&Theme::productTextLabelInitializer));
    r.add(label, LABEL_TEASER_HEADLINE, fn(&Theme::labelTeaserHeadlineInitializer));
    r.add(label, LABEL_TEASER_TEXT, fn(&Theme::labelTeaserTextInitializer));
    r.add(label, LEAD_TEXT_FIELD, fn(&Theme::leadTextFieldInitializer));
    r.add(label, LEAD_TEXT_FIELD_DEFAULT, fn(&Theme::leadTextFieldInitializerDefault));
    r.add(label, LABEL_PREF_TEXT, fn(&Theme::labelPrefTextInitializer));
    r.add(label, LABEL_PREF_SMALL_TEXT, fn(&Theme::labelPrefSmallTextInitializer));
    r.add(label, LABEL_PREF_HL, fn(&Theme::labelPrefHeadlineInitializer));
    r.add(label, LABEL_CONTENT_HL, fn(&Theme::contentHeadlineInitializer));
    r.add(label, LABEL_CONTENT_HL_CENTER, fn(&Theme::contentHeadlineCenterInitializer));
    r.add(label, LABEL_CONTENT_D, fn(&Theme::contentDescriptionInitializer));
    r.add(label, LABEL_CONTENT_D_CENTER, fn(&Theme::contentDescriptionCenterInitializer));
    r.add(label, LABEL_RENDERER_SEARCH_3, fn(&Theme::labelDBSearchRendererInitializer));
    r.add(label, LABEL_RENDERER_SEARCH_3_HEADER, fn(&Theme::labelHeaderDBSearchRendererInitializer));

    // Buttons ("button-content" stays unregistered on purpose).
    const QString button = QStringLiteral("Button");
    r.add(button, BUTTON_DELETE, fn(&Theme::buttonDeleteInitializer));
    r.add(button, BUTTON_FIELD, fn(&Theme::buttonFieldInitializer));
    r.add(button, BUTTON_SPECIAL, fn(&Theme::buttonSpecialInitializer));
    r.add(button, BUTTON_SPECIAL_PADDING, fn(&Theme::buttonSpecialPaddingInitializer));
    r.add(button, BUTTON_HEADER, fn(&Theme::buttonHeaderInitializer));
    r.add(button, BUTTON_HEADER_BACK, fn(&Theme::buttonHeaderBackInitializer));
    r.add(button, BUTTON_SKETCH, fn(&Theme::buttonSketchInitializer));
    r.add(button, BUTTON_DELETE_DATE, fn(&Theme::buttonDeleteDateInitializer));
    r.add(button, BUTTON_EDITOR_NEXT, fn(&Theme::buttonEditorNextInitializer));
    r.add(button, BUTTON_DATE, fn(&Theme::buttonDateField));
    r.add(button, BUTTON_PICKER, fn(&Theme::buttonPickerInitializer));
    r.add(button, BUTTON_OCR_PICKER, fn(&Theme::ocrPickerInitializer));
    r.add(button, BUTTON_EDITOR_TEXT_LINK, fn(&Theme::buttonEditorTextLinkInitializer));
    // The thumb and both tracks of a toggle switch are styled as buttons, under names that
    // ToggleSwitch itself defines, so they are registered with the button key and not with the
    // switch's.
    r.add(button, ToggleSwitch::THUMB_STYLE_NAME, fn(&Theme::toggleSwitchThumbInitializer));
    r.add(button, ToggleSwitch::ON_TRACK_STYLE_NAME, fn(&Theme::toggleSwitchOnTrackInitializer));
    r.add(button, ToggleSwitch::OFF_TRACK_STYLE_NAME, fn(&Theme::toggleSwitchOffTrackInitializer));
    r.add(button, ButtonGroup::BUTTON_STYLE_NAME, fn(&Theme::buttonBarButtonInitializer));

    // Tabs.
    const QString tab = QStringLiteral("ToggleButton");
    // Tabs are toggle buttons with a style name; a toggle button without one gets the class
    // default set at the end of this method.
    r.add(tab, TAB_MAIN, fn(&Theme::tabMainInitializer));
    r.add(tab, TAB_MAIN_PHONE, fn(&Theme::tabMainPhoneInitializer));
    r.add(tab, TAB_CAT, fn(&Theme::tabCatInitializer));
    r.add(tab, TAB_CAT_COMPACT, fn(&Theme::tabCatCompactInitializer));
    r.add(tab, TAB_CAT_LAST, fn(&Theme::tabCatLastInitializer));
    r.add(tab, TAB_CAT_LAST_COMPACT, fn(&Theme::tabCatLastCompactInitializer));
    r.add(tab, TAB_PAGE, fn(&Theme::tabPageInitializer));
    r.add(tab, TAB_PAGE_FIRST, fn(&Theme::tabPageFirstInitializer));
    r.add(tab, TAB_PAGE_LAST, fn(&Theme::tabPageLastInitializer));

    // Lists, list rows and inputs.
    r.add(QStringLiteral("List"), PickerList::LIST_STYLE_NAME, fn(&Theme::setPickerListListStyles));
    r.add(QStringLiteral("List"), LIST_LEADS, fn(&Theme::listLeadsInitializer));
    r.add(KEY_OVERVIEW_RENDERER, RENDERER_OVERVIEWLIST, fn(&Theme::overviewListItemRendererInitializer));
    // Three looks share one row class here, told apart by style name only: validation lists,
    // auto-complete lists and pickers.
    r.add(KEY_BOTTOM_BORDER_ITEM_RENDERER, ITEM_EDITOR_VALIDATION_LIST,
          fn(&Theme::editorValidationListItemRendererInitializer));
    r.add(KEY_BOTTOM_BORDER_ITEM_RENDERER, RENDERER_AUTO_COMPLETE,
          fn(&Theme::autoCompleteItemRendererInitializer));
    r.add(KEY_BOTTOM_BORDER_ITEM_RENDERER, RENDERER_PICKER, fn(&Theme::pickerListItemRendererInitializer));
    r.add(KEY_DB_SEARCH_RENDERER, RENDERER_SEARCH_3, fn(&Theme::dbSearchRenderer3Initializer));
    r.add(KEY_DB_SEARCH_RENDERER_4COL, RENDERER_SEARCH_4, fn(&Theme::dbSearchRenderer4Initializer));
    // The date and time spinner's lists use the same styling as plain spinner lists; only their
    // rows have one of their own, registered next.
    r.add(QStringLiteral("SpinnerList"), QString(DateTimeSpinner::LIST_STYLE_NAME),
          fn(&Theme::setSpinnerListStyle));
    r.add(QStringLiteral("DefaultListItemRenderer"), QString(DateTimeSpinner::ITEM_RENDERER_STYLE_NAME),
          fn(&Theme::dateTimeSpinnerListItemRendererStyles));
    r.add(QStringLiteral("TextInput"), INPUT_DROPDOWN_SEARCH, fn(&Theme::setDropdownSearchInputStyles));

    // The kit's other controls in the theme's colours: text areas like text inputs, plain list rows like
    // the rows of a picker's list, spinner rows on the spinner's band, toggle buttons like field buttons.
    r.setDefault(QStringLiteral("TextArea"), fn(&Theme::textAreaInitializer));
    r.setDefault(QStringLiteral("DefaultListItemRenderer"), fn(&Theme::listItemRendererInitializer));
    // A second named look for the default row class, beside the date and time spinner's. Rows with
    // neither name take the class default.
    r.add(QStringLiteral("DefaultListItemRenderer"), QString(SpinnerList::ITEM_RENDERER_STYLE_NAME),
          fn(&Theme::spinnerListItemRendererInitializer));
    r.setDefault(QStringLiteral("ToggleButton"), fn(&Theme::toggleButtonInitializer));
}
