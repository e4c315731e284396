/*
 * Checks a theme from end to end: the colour table and how a stored colour document changes it,
 * the text formats built from those colours, the scale worked out from screen density, the style
 * registry, and the look that kit controls end up with. Settings travel through two process-wide
 * singletons: tests write screen data to Runtime and device flags and colour documents to Model,
 * and a Theme reads them when it is built or told to. Controls then take their values from the
 * current theme at the moment they are styled. The order is therefore fixed: set up Model and
 * Runtime, build or reinitialise the theme, call parseXMLColors() if a document is to count, and
 * create the control last. A fresh theme at scale 1 is put in place before each test, which is why
 * many tests compare plain unscaled numbers.
 */
#include "Model.h"
#include "Theme.h"
#include "kit/BottomDrawerPopUpContentManager.h"
#include "kit/Button.h"
#include "kit/ButtonGroup.h"
#include "kit/Callout.h"
#include "kit/CalloutPopUpContentManager.h"
#include "kit/CenteredPanelPopUpContentManager.h"
#include "kit/Check.h"
#include "kit/DateTimeSpinner.h"
#include "kit/DefaultListItemRenderer.h"
#include "kit/Header.h"
#include "kit/KitWidget.h"
#include "kit/Label.h"
#include "kit/List.h"
#include "kit/Panel.h"
#include "kit/PickerList.h"
#include "kit/PopUpManager.h"
#include "kit/Quad.h"
#include "kit/Radio.h"
#include "kit/SpinnerList.h"
#include "kit/StyleRegistry.h"
#include "kit/TextArea.h"
#include "kit/TextInput.h"
#include "kit/TextureAtlas.h"
#include "kit/ToggleButton.h"
#include "kit/ToggleSwitch.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {
// The colour table as the configuration documents it: element name and default.
const QList<QPair<QString, quint32>> kDefaults = {
    {"COLOR_MAIN_TAB_BG", 0xEFF0F3},
    {"COLOR_MAIN_TAB_LINE", 0x989494},
    {"COLOR_MAIN_TAB_TEXT", 0x989494},
    {"COLOR_MAIN_TAB_TEXT_SELECTED", 0x034266},
    {"COLOR_BUTTON_CONTENT_BG", 0x003A6C},
    {"COLOR_BUTTON_CONTENT_BG_DOWN", 0x034266},
    {"COLOR_BUTTON_CONTENT_TEXT", 0xFFFFFF},
    {"COLOR_BUTTON_CONTENT_DELETE_BG", 0xBF181F},
    {"COLOR_BUTTON_CONTENT_DELETE_TEXT", 0xFFFFFF},
    {"COLOR_BUTTON_FIELD_BG", 0xEFF0F3},
    {"COLOR_BUTTON_FIELD_TEXT", 0x034266},
    {"COLOR_EDITOR_LABEL", 0x5C5D5E},
    {"COLOR_EDITOR_LABEL_MANDATORY", 0xFF0000},
    {"COLOR_EDITOR_FIELD", 0xEFF0F3},
    {"COLOR_EDITOR_FIELD_SELECTED", 0x034266},
    {"COLOR_EDITOR_ICON", 0x003A6C},
    {"COLOR_EDITOR_TEXT", 0x000000},
    {"COLOR_EDITOR_TEXT_LINK", 0x0573B2},
    {"COLOR_EDITOR_TAB_BG", 0xEFF0F3},
    {"COLOR_EDITOR_TAB_BG_SELECTED", 0x0573B2},
    {"COLOR_EDITOR_TAB_TEXT", 0x034266},
    {"COLOR_EDITOR_TAB_TEXT_SELECTED", 0xFFFFFF},
    {"COLOR_EDITOR_SUBTAB_BG", 0xEFF0F3},
    {"COLOR_EDITOR_SUBTAB_BG_SELECTED", 0x0573B2},
    {"COLOR_EDITOR_SUBTAB_TEXT", 0x034266},
    {"COLOR_EDITOR_SUBTAB_TEXT_SELECTED", 0xFFFFFF},
    {"COLOR_HEADER_BG", 0xEFF0F3},
    {"COLOR_HEADER_TEXT", 0x034266},
    {"COLOR_HEADER_TEXT_SUBLINE", 0x989494},
    {"COLOR_OVERVIEW_LIST_BG", 0xFFFFFF},
    {"COLOR_OVERVIEW_LIST_BORDER", 0xEFF0F3},
    {"COLOR_OVERVIEW_LIST_ITEM_BG", 0xFFFFFF},
    {"COLOR_OVERVIEW_LIST_ITEM_BG_SELECTED", 0x0573B2},
    {"COLOR_OVERVIEW_LIST_ITEM_TEXT", 0x034266},
    {"COLOR_OVERVIEW_LIST_ITEM_TEXT_SELECTED", 0xFFFFFF},
    {"COLOR_OVERVIEW_LIST_ITEM_SUBLINE", 0x989494},
    {"COLOR_OVERVIEW_LIST_ITEM_SUBLINE_SELECTED", 0x989494},
    {"COLOR_OVERVIEW_LABEL", 0x989494},
    {"COLOR_OVERVIEW_TEXT", 0x034266},
    {"COLOR_POPUP_LIST_ITEM_BG", 0xFFFFFF},
    {"COLOR_POPUP_LIST_ITEM_BG_SELECTED", 0x0573B2},
    {"COLOR_CONTENT_FOLDER_ITEM_TEXT", 0x989494},
};

// Scans the table for an exact, case-sensitive name. An unknown name ends the whole run through
// qFatal(), so a typing mistake in a test row cannot pass as a colour; qFatal() does not return,
// hence no value after it.
quint32 colorByName(const Theme &t, const QString &name)
{
    for (const auto &c : Theme::colorTable())
        if (name == QLatin1String(c.name))
            return t.*c.member;
    qFatal("no colour %s", qPrintable(name));
}

// Lets a test write its colour document inline. The result has no effect by itself: it must be
// assigned to Model::colors and then applied with parseXMLColors().
XmlElement doc(const char *xml)
{
    return XmlElement::parse(QByteArray(xml));
}

// A styled control as the kit styles it on first polish.
template<class T> std::unique_ptr<T> styled(const QStringList &names = {})
{
    // The names are set before ensureInitialized(), so the first styling pass already finds them.
    // The control has no parent and belongs to the returned pointer; as a local of the test it is
    // gone before cleanup() deletes the theme.
    auto c = std::make_unique<T>();
    c->setStyleNames(names);
    c->ensureInitialized();
    return c;
}

// A control whose class is an application class with its own lookup, on its kit base.
template<class Base> class Keyed : public Base
{
public:
    explicit Keyed(const QString &key) : m_key(key) {}
    // Replaces the lookup key by which the registry finds a styling, so a test can reach the entry
    // of an application class using just its kit base. The key is stored by the constructor and
    // read when ensureInitialized() runs later, because a virtual call made inside the Base
    // constructor would not reach this override.
    QString styleLookupKey() const override { return m_key; }

private:
    QString m_key;
};

// The text formats the styling tables name, by their member name.
TextFormat formatNamed(const Theme &t, const QString &name)
{
    // Built once and shared by all calls. It holds pointers to members instead of formats, so it
    // stays correct when useDevice() replaces the theme or parseXMLColors() rebuilds the formats.
    static const QHash<QString, TextFormat Theme::*> formats = {
        {"buttonTextFormat", &Theme::buttonTextFormat},
        {"buttonFieldTextFormat", &Theme::buttonFieldTextFormat},
        {"buttonDeleteTextFormat", &Theme::buttonDeleteTextFormat},
        {"buttonHeaderTextFormat", &Theme::buttonHeaderTextFormat},
        {"buttonSpecialTextFormat", &Theme::buttonSpecialTextFormat},
        {"buttonSmallTextFormat", &Theme::buttonSmallTextFormat},
        {"editorTextFormat", &Theme::editorTextFormat},
        {"editorLinkTextFormat", &Theme::editorLinkTextFormat},
        {"mainMenuLargeTextFormat", &Theme::mainMenuLargeTextFormat},
        {"mainMenuLargeSelectedTextFormat", &Theme::mainMenuLargeSelectedTextFormat},
        {"mainMenuSmallTextFormat", &Theme::mainMenuSmallTextFormat},
        {"mainMenuSmallSelectedTextFormat", &Theme::mainMenuSmallSelectedTextFormat},
        {"editorTabLargeTextFormat", &Theme::editorTabLargeTextFormat},
        {"editorTabLargeSelectedTextFormat", &Theme::editorTabLargeSelectedTextFormat},
        {"editorTabSmallTextFormat", &Theme::editorTabSmallTextFormat},
        {"editorTabSmallSelectedTextFormat", &Theme::editorTabSmallSelectedTextFormat},
        {"editorPageTabTextFormat", &Theme::editorPageTabTextFormat},
        {"editorPageTabSelectedTextFormat", &Theme::editorPageTabSelectedTextFormat},
    };
    // value() on a missing key would return a null member pointer, and using that on the theme is
    // undefined behaviour. The check turns a misspelt format name into a clear message.
    if (!formats.contains(name))
        qFatal("no text format %s", qPrintable(name));
    return t.*formats.value(name);
}

// A padding or size that a styling leaves to the control's default: not compared.
constexpr qreal ANY = -1000;

// Brings filled and tinted image skins to one 24-bit number so that they can be compared with
// table colours. The mask drops the alpha byte that QColor::rgb() puts on top, for example
// 0xFF003A6C becomes 0x003A6C. A skin that is not a fill and has no tint counts as white,
// 0xFFFFFF, so tests that care about the kind of skin compare it separately.
quint32 rgbOf(const Skin &skin)
{
    if (skin.kind == Skin::Fill)
        return skin.fill.rgb() & 0xFFFFFFu;
    return skin.tint.value_or(0xFFFFFFu) & 0xFFFFFFu;
}
} // namespace

// Qt Test runs the private slots as tests in the order they are declared, and a slot whose name
// ends in _data supplies the rows for the slot without that ending. useDevice() sits in an
// ordinary private section, which keeps it from being run as a test.
class TestTheme : public QObject
{
    Q_OBJECT
private:
    // Rebuilds the theme for the tablet (2048x1536 at 264 dpi) or the tall phone (1242x2688 at 458 dpi).
    void useDevice(bool phone)
    {
        // Clears the document left by an earlier pass, so callers that loop over devices must
        // assign their own document again after this call and apply it with parseXMLColors().
        Model &m = Model::getInstance();
        m.colors = XmlElement();
        m.isPhone = m.isPhoneXPortrait = phone;
        m.isPhoneXLandscape = false;
        // Screen size and density have to be set, like the phone flags above, before the Theme is
        // built: its constructor reads them and works out the scale once.
        Runtime::getInstance().setStageSize(phone ? QSize(1242, 2688) : QSize(2048, 1536));
        Runtime::getInstance().setScreenDpi(phone ? 458 : 264);
        // The new theme is built while the old one still exists, and the assignment then deletes
        // the old one. References or pointers taken from m_theme before this call are dangling
        // afterwards, so read colours and formats from it again.
        m_theme = std::make_unique<Theme>(true);
        // Phones are measured against 326 dpi and tablets against 264, so the phone gets 458 /
        // 326, about 1.405, and the tablet 264 / 264 = 1. A failed comparison marks the test as
        // failed but returns from this helper alone; the calling test goes on.
        QCOMPARE(Model::getInstance().SCALE, phone ? 458.0 / 326.0 : 1.0);
    }

private slots:
    // Qt Test gives these three names a special role: the first runs once before the tests, the
    // other two around each test function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    void colorTable_holdsEveryColourWithItsDefault();
    void writeDefaultColors_undoesAppliedDocuments();
    void parseXMLColors_data();
    void parseXMLColors();
    void parseXMLColors_withoutDocumentChangesNothingButRebuildsFormats_data();
    void parseXMLColors_withoutDocumentChangesNothingButRebuildsFormats();
    void parseXMLColors_keepsColoursOfAnEarlierDocument();
    void parseXMLColors_fixedFormatColoursIgnoreTheTable();
    void initialize_publishesScaleToModel_data();
    void initialize_publishesScaleToModel();
    void initialize_withoutDensityScalingUsesScaleOne();
    void constructor_takesDensityFromRuntimeAndClassFromModel_data();
    void constructor_takesDensityFromRuntimeAndClassFromModel();
    void initialize_formatsCarryDefaultsBeforeStoredColours();

    void registry_labelNamesInRegistrationOrder();
    void registry_buttonContentIsNotRegistered();
    void registry_namesCompareExactly();

    void button_contentNameLooksLikeNoName();
    void button_sketchGetsNothingFromTheTheme();
    void button_registeredNameBlocksDefaultAndUnregisteredNamesAreIgnored();
    void buttons_lookByStyleName_data();
    void buttons_lookByStyleName();
    void tabs_lookByStyleName_data();
    void tabs_lookByStyleName();
    void button_pressedSkinOrLabelAtHalfOpacity_data();
    void button_pressedSkinOrLabelAtHalfOpacity();
    void button_disabledDateButtonDimsLabel();
    void button_disabledPickerDimsLabelAndIconOnNormalSkin();
    void button_pickerLabelAtTheLeftEdgeAndIconAtTheRightEdge();
    void disabled_buttonsAndSwitchesDrawLabelAndIconAtHalfOpacity_data();
    void disabled_buttonsAndSwitchesDrawLabelAndIconAtHalfOpacity();
    void kitControlsWithoutStylingOfTheirOwn_takeTheThemesColours();
    void label_namesCompareExactly();
    void label_namesRunInListOrder();
    void label_productTextKeepsDefaultLook();
    void label_paragraphSettings_data();
    void label_paragraphSettings();
    void label_styleNameAddedLaterRestylesAtOnce();
    void input_dropdownSearchGetsOnlyItsOwnStyling();
    void input_focusedDefaultInputTakesSelectedColour();
    void input_focusedTextStaysReadableOnTheFocusedColour();
    void tabs_compactLeadingScalesOnlyForMiddleTabs_data();
    void tabs_compactLeadingScalesOnlyForMiddleTabs();
    void tabs_mainTabKeepsBackgroundWhenSelected();
    void tabs_pagePaddings();
    void checkAndRadio_byClassKey();
    void header_statusBarPaddingAndColourAtStyleTime();
    void popups_stayWhiteWhateverTheColours();
    void toggleSwitch_partsStyledByKitNames();
    void spinner_dateTimeListsAndRows();
    void rows_bottomBorderRowsByName();
    void rows_applicationRowsGetTheirMembers();
    void pickers_popUpManagerByDevice_data();
    void pickers_popUpManagerByDevice();
    void pickers_popUpListSizedOnTabletSizedScreens_data();
    void pickers_popUpListSizedOnTabletSizedScreens();
    void skins_nineSliceFromAtlasDrawnAtScale();

private:
    std::unique_ptr<Theme> m_theme;
    // Model::atlas points at this member once initTestCase() has run, so it has to live as long as
    // the tests that create textured skins.
    TextureAtlas m_atlas;
};

void TestTheme::initTestCase()
{
    // Sends the standard writable locations to test directories, so the run cannot read or
    // overwrite the user's real settings. It comes first because a path looked up earlier would
    // still be the real one.
    QStandardPaths::setTestModeEnabled(true);
    initEmbeddedResources();
    m_atlas =
        TextureAtlas::fromFiles(QString::fromLatin1(ATLAS_IMAGE_PATH), QString::fromLatin1(ATLAS_INDEX_PATH));
    // A failure in initTestCase() stops Qt Test from running the test functions. A missing or
    // damaged atlas is thus reported once with its own message, instead of as many puzzling skin
    // differences.
    QVERIFY2(m_atlas.isValid(), qPrintable(m_atlas.errorString()));
    Model::getInstance().atlas = &m_atlas;
}

// Undoes what the previous test or data row left in the singletons. It covers the colour document,
// the phone flags, the screen size and the density; a test that changes another Model field has to
// restore it itself, as the header test does with STATUSBAR_PADDING.
void TestTheme::init()
{
    Model &m = Model::getInstance();
    m.colors = XmlElement();
    m.isPhone = m.isPhoneXPortrait = m.isPhoneXLandscape = false;
    Runtime::getInstance().setStageSize(QSize(2048, 1536));
    Runtime::getInstance().setScreenDpi(264);
    // Built last, since the constructor reads the values set above. 264 dpi without the phone flag
    // gives scale 1 and publishes it to Model again, which also removes a scale left by an earlier
    // test.
    m_theme = std::make_unique<Theme>(true);
}

// Runs after failed tests too, because a failing QCOMPARE merely returns from the test function.
// The test's own controls have been destroyed by then.
void TestTheme::cleanup()
{
    m_theme.reset();
}

void TestTheme::colorTable_holdsEveryColourWithItsDefault()
{
    const auto &table = Theme::colorTable();
    // Compared before the loop, because the loop uses the same index for both lists and would read
    // past the end of kDefaults if the table were longer. The comparison goes by position, so a
    // new colour must be added to both lists at the same place.
    QCOMPARE(table.size(), kDefaults.size());
    for (int i = 0; i < table.size(); ++i) {
        QCOMPARE(QString::fromLatin1(table[i].name), kDefaults[i].first);
        QCOMPARE(table[i].defaultValue, kDefaults[i].second);
        // The member itself holds the default after initialisation.
        QCOMPARE(m_theme.get()->*table[i].member, kDefaults[i].second);
    }
    // No two entries share a member.
    QSet<quint32 Theme::*> members;
    // A set drops duplicates, so an entry copied with its member left unchanged makes the set
    // smaller than the table. The loop above would miss such a slip whenever the two entries share
    // a default, as COLOR_MAIN_TAB_LINE and COLOR_MAIN_TAB_TEXT do.
    for (const auto &c : table)
        members.insert(c.member);
    QCOMPARE(members.size(), table.size());
}

void TestTheme::writeDefaultColors_undoesAppliedDocuments()
{
    // Gives every element the value 0x123456, which is none of the defaults. An element that the
    // parser does not apply therefore keeps a visibly different colour.
    QString xml = "<colors>";
    for (const auto &d : kDefaults)
        xml += "<" + d.first + ">#123456</" + d.first + ">";
    xml += "</colors>";
    Model::getInstance().colors = XmlElement::parse(xml);
    m_theme->parseXMLColors();
    for (const auto &d : kDefaults)
        QCOMPARE(colorByName(*m_theme, d.first), quint32(0x123456));
    // The table and the formats are separate copies of a colour. This shows that applying a
    // document also rebuilds the formats, and the last line of the test shows the same for
    // writeDefaultColors().
    QCOMPARE(m_theme->headerTextFormat.color, quint32(0x123456));

    // Works without a following parseXMLColors(): this one call has to bring back the members and
    // the formats built from them.
    m_theme->writeDefaultColors();
    for (const auto &d : kDefaults)
        QCOMPARE(colorByName(*m_theme, d.first), d.second);
    QCOMPARE(m_theme->headerTextFormat.color, quint32(0x034266));
}

void TestTheme::parseXMLColors_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<quint32>("headerBg");

    QTest::newRow("one colour") << "<colors><COLOR_HEADER_BG>#FF0000</COLOR_HEADER_BG></colors>"
                                << quint32(0xFF0000);
    QTest::newRow("lower case digits")
        << "<colors><COLOR_HEADER_BG>#ff00aa</COLOR_HEADER_BG></colors>" << quint32(0xFF00AA);
    // Blanks and the line break around the value are dropped before the colour is read, so a
    // document with indented values gives the same result.
    QTest::newRow("blanks around the text")
        << "<colors><COLOR_HEADER_BG>  #00FF00 \n</COLOR_HEADER_BG></colors>" << quint32(0x00FF00);
    // An empty element means no setting, so the colour stays at 0xEFF0F3. This differs from text
    // that is present but unreadable, which turns the colour black in a later row.
    QTest::newRow("empty element keeps colour")
        << "<colors><COLOR_HEADER_BG></COLOR_HEADER_BG></colors>" << quint32(0xEFF0F3);
    QTest::newRow("self-closed element keeps colour")
        << "<colors><COLOR_HEADER_BG/></colors>" << quint32(0xEFF0F3);
    QTest::newRow("unreadable colour is black")
        << "<colors><COLOR_HEADER_BG>#GG0000</COLOR_HEADER_BG></colors>" << quint32(0);
    // When an element appears twice neither value wins: the colour becomes 0 rather than the first
    // or the last one. Code that writes such documents must replace an element instead of adding a
    // second one.
    QTest::newRow("duplicate element is black")
        << "<colors><COLOR_HEADER_BG>#FF0000</COLOR_HEADER_BG><COLOR_HEADER_BG>#00FF00</COLOR_HEADER_BG></"
           "colors>"
        << quint32(0);
    // Element names are matched by exact case, and a name missing from the table is skipped
    // without disturbing the rest.
    QTest::newRow("unknown and lower-case names ignored")
        << "<colors><color_header_bg>#FF0000</color_header_bg><COLOR_FOO>#00FF00</COLOR_FOO></colors>"
        << quint32(0xEFF0F3);
    QTest::newRow("empty document") << "<colors/>" << quint32(0xEFF0F3);
    // The top byte is not cut off, so 0x80FF0000 is stored whole. Code that needs a plain RGB
    // value has to mask it, as rgbOf() does.
    QTest::newRow("32-bit value kept")
        << "<colors><COLOR_HEADER_BG>#80FF0000</COLOR_HEADER_BG></colors>" << quint32(0x80FF0000u);
}

void TestTheme::parseXMLColors()
{
    QFETCH(QString, xml);
    QFETCH(quint32, headerBg);
    Model::getInstance().colors = XmlElement::parse(xml);
    // Makes sure the text really parsed. A null document takes the path of having no document, and
    // rows that expect the default colour would then pass for the wrong reason.
    QVERIFY(!Model::getInstance().colors.isNull());
    m_theme->parseXMLColors();
    QCOMPARE(m_theme->COLOR_HEADER_BG, headerBg);
    // The other colours must keep their defaults, which shows that an odd value in one element
    // does not spill over into another entry.
    for (const auto &d : kDefaults)
        if (d.first != QLatin1String("COLOR_HEADER_BG"))
            QCOMPARE(colorByName(*m_theme, d.first), d.second);
}

void TestTheme::parseXMLColors_withoutDocumentChangesNothingButRebuildsFormats_data()
{
    // The two rows differ in what Model::colors holds: a null element when nothing is stored, or a
    // parsed root without children. Both must lead to the same result.
    QTest::addColumn<bool>("emptyDocument");
    QTest::newRow("no document") << false;
    QTest::newRow("empty document") << true;
}

void TestTheme::parseXMLColors_withoutDocumentChangesNothingButRebuildsFormats()
{
    QFETCH(bool, emptyDocument);
    Model::getInstance().colors = emptyDocument ? doc("<colors/>") : XmlElement();
    // A colour changed by hand reaches the formats only through a rebuild.
    m_theme->COLOR_HEADER_TEXT = 0x112233;
    // Still the default, because a format holds its own copy of the colour from the last rebuild.
    QCOMPARE(m_theme->headerTextFormat.color, quint32(0x034266));
    m_theme->parseXMLColors();
    // A missing element leaves the member as it is and does not put the default back, so the
    // hand-set 0x112233 survives and reaches the format. Going back to defaults takes
    // writeDefaultColors().
    QCOMPARE(m_theme->COLOR_HEADER_TEXT, quint32(0x112233));
    QCOMPARE(m_theme->headerTextFormat.color, quint32(0x112233));
    QCOMPARE(m_theme->COLOR_HEADER_BG, quint32(0xEFF0F3));
}

void TestTheme::parseXMLColors_keepsColoursOfAnEarlierDocument()
{
    Model::getInstance().colors = doc("<colors><COLOR_HEADER_BG>#FF0000</COLOR_HEADER_BG></colors>");
    m_theme->parseXMLColors();
    Model::getInstance().colors = doc("<colors><COLOR_HEADER_TEXT>#00FF00</COLOR_HEADER_TEXT></colors>");
    m_theme->parseXMLColors();
    // The red background from the first document is still there although the second one does not
    // mention it. Documents applied to the same theme add up, element by element.
    QCOMPARE(m_theme->COLOR_HEADER_BG, quint32(0xFF0000));
    QCOMPARE(m_theme->COLOR_HEADER_TEXT, quint32(0x00FF00));
    QCOMPARE(m_theme->headerTextFormat.color, quint32(0x00FF00));
    // Two formats are built from COLOR_HEADER_TEXT, so one element has to change both.
    QCOMPARE(m_theme->buttonHeaderTextFormat.color, quint32(0x00FF00));

    // The next start: a new theme holds the defaults until the stored document is applied.
    Theme next(true);
    // A new theme starts from the defaults even while a document is stored. Once that document is
    // applied, the header background stays at its default, since the stored document is the second
    // one and lacks that element; nothing carries over from the earlier theme.
    QCOMPARE(next.COLOR_HEADER_BG, quint32(0xEFF0F3));
    next.parseXMLColors();
    QCOMPARE(next.COLOR_HEADER_BG, quint32(0xEFF0F3));
    QCOMPARE(next.COLOR_HEADER_TEXT, quint32(0x00FF00));
}

void TestTheme::parseXMLColors_fixedFormatColoursIgnoreTheTable()
{
    Model::getInstance().colors = doc("<colors><COLOR_EDITOR_LABEL>#FF0000</COLOR_EDITOR_LABEL>"
                                      "<COLOR_EDITOR_TEXT>#00FF00</COLOR_EDITOR_TEXT></colors>");
    m_theme->parseXMLColors();
    QCOMPARE(m_theme->editorLabelTextFormat.color, quint32(0xFF0000));
    QCOMPARE(m_theme->teaserTextFormat.color, quint32(0xFF0000));
    QCOMPARE(m_theme->editorTextFormat.color, quint32(0x00FF00));
    // 0x5C5D5E is also the default of COLOR_EDITOR_LABEL. Had the document left that colour alone,
    // a pop-up format that wrongly read the table would look right; with the label set to 0xFF0000
    // the two can be told apart.
    QCOMPARE(m_theme->popupHeadlineTextFormat.color, quint32(0x5C5D5E));
    QCOMPARE(m_theme->popupTextFormat.color, quint32(0x5C5D5E));
    QCOMPARE(m_theme->popupNumberTextFormat.color, quint32(0x989494));
    QCOMPARE(m_theme->searchResultTextFormat.color, quint32(0x222222));
    QCOMPARE(m_theme->searchResultHeaderTextFormat.color, quint32(0x222222));
}

void TestTheme::initialize_publishesScaleToModel_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<bool>("tablet");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("gridUnit");
    QTest::addColumn<int>("iconSizeHeader");

    // The factor is density divided by 264 for tablets and by 326 for phones. For example 396 /
    // 264 = 1.5, which makes the grid unit 64 * 1.5 = 96 and the header icon 48 * 1.5 = 72.
    QTest::newRow("reference tablet") << 264.0 << true << 1.0 << 64 << 48;
    QTest::newRow("tablet at 1.5") << 396.0 << true << 1.5 << 96 << 72;
    // 64 * 1.17 = 74.88 and 48 * 1.17 = 56.16 become 74 and 56. Rounding would give 75 for the
    // grid unit, so this row fixes the direction in which whole sizes are cut.
    QTest::newRow("tablet at 1.17 is cut, not rounded") << 264.0 * 1.17 << true << 1.17 << 74 << 56;
    QTest::newRow("tablet at 0.75") << 198.0 << true << 0.75 << 48 << 36;
    QTest::newRow("reference phone") << 326.0 << false << 1.0 << 64 << 48;
    // 458 / 326 is about 1.405: 64 times that is 89.9, cut to 89, and 48 times that is 67.4, cut
    // to 67.
    QTest::newRow("tall phone at 458 dpi") << 458.0 << false << 458.0 / 326.0 << 89 << 67;
    // A density of 0 means the platform gave no value. Scale 1 is used, because dividing 0 by the
    // reference would shrink all sizes to nothing.
    QTest::newRow("unknown density") << 0.0 << false << 1.0 << 64 << 48;
}

void TestTheme::initialize_publishesScaleToModel()
{
    QFETCH(double, dpi);
    QFETCH(bool, tablet);
    QFETCH(double, scale);
    QFETCH(int, gridUnit);
    QFETCH(int, iconSizeHeader);

    Theme theme(true);
    // The constructor has already initialised the theme from Runtime, so this is a second run on
    // the same object. It must replace the scale, the values in Model and the formats completely,
    // not multiply them once more.
    theme.initialize(dpi, tablet);
    const Model &m = Model::getInstance();
    QVERIFY(qFuzzyCompare(theme.scale(), scale));
    QVERIFY(qFuzzyCompare(m.SCALE, scale));
    QCOMPARE(m.GRID_UNIT, gridUnit);
    QCOMPARE(m.ICON_SIZE_HEADER, iconSizeHeader);
    // Text sizes follow the scale without being cut.
    QVERIFY(qFuzzyCompare(theme.editorTextFormat.size, 28.0 * scale));
    // At scale 1.17 these sizes are 28 * 1.17 = 32.76 and 72 * 1.17 = 84.24, and they keep their
    // fractions, unlike the whole-number grid unit.
    QVERIFY(qFuzzyCompare(theme.popupNumberTextFormat.size, 72.0 * scale));
}

void TestTheme::initialize_withoutDensityScalingUsesScaleOne()
{
    // The constructor argument turns density scaling off. With it on, 458 dpi on a phone would
    // give about 1.405 and a grid unit of 89; here the base sizes 64 and 36 stay as they are.
    Theme theme(false);
    theme.initialize(458, false);
    QCOMPARE(theme.scale(), 1.0);
    QCOMPARE(Model::getInstance().GRID_UNIT, 64);
    QCOMPARE(theme.headerTextFormat.size, 36.0);
}

void TestTheme::constructor_takesDensityFromRuntimeAndClassFromModel_data()
{
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<bool>("isPhone");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("screenIsTablet");

    QTest::newRow("tablet") << QSize(2048, 1536) << 264.0 << false << 1.0 << true;
    // 1334 / 326 is about 4.1 inches on the long side, which does not count as a tablet, while the
    // 5.87 inches of the next row do.
    QTest::newRow("phone") << QSize(750, 1334) << 326.0 << true << 1.0 << false;
    // 2688 / 458 is 5.87 inches: the size test passes, yet the device is a phone of phone density.
    QTest::newRow("tall phone") << QSize(1242, 2688) << 458.0 << true << 458.0 / 326.0 << true;
    // Without a density no size in inches can be worked out. The expected answer is then a
    // tablet-sized screen at scale 1.
    QTest::newRow("unknown density") << QSize(1024, 768) << 0.0 << false << 1.0 << true;
}

void TestTheme::constructor_takesDensityFromRuntimeAndClassFromModel()
{
    QFETCH(QSize, stage);
    QFETCH(double, dpi);
    QFETCH(bool, isPhone);
    QFETCH(double, scale);
    QFETCH(bool, screenIsTablet);
    Runtime::getInstance().setStageSize(stage);
    Runtime::getInstance().setScreenDpi(dpi);
    // The flag decides which reference density is used, whatever the screen size says. The tall
    // phone counts as tablet sized and still gets 458 / 326; the tablet reference would give 458 /
    // 264, about 1.73.
    Model::getInstance().isPhone = isPhone;
    Theme theme(true);
    QVERIFY(qFuzzyCompare(theme.scale(), scale));
    QVERIFY(qFuzzyCompare(Model::getInstance().SCALE, scale));
    QCOMPARE(theme.screenIsTablet(), screenIsTablet);
}

void TestTheme::initialize_formatsCarryDefaultsBeforeStoredColours()
{
    Model::getInstance().colors = doc("<colors><COLOR_HEADER_TEXT>#FF0000</COLOR_HEADER_TEXT></colors>");
    Theme theme(true);
    // The stored document is in place before the theme is built, yet the constructor does not
    // apply it. Start-up code has to call parseXMLColors() itself, or the user sees the defaults.
    QCOMPARE(theme.COLOR_HEADER_TEXT, quint32(0x034266));
    QCOMPARE(theme.headerTextFormat.color, quint32(0x034266));
    QCOMPARE(theme.headerTextFormat.weight, int(QFont::Bold));
    QCOMPARE(theme.editorTextFormat.weight, int(QFont::Normal));
    QCOMPARE(theme.editorTextFormat.family, theme.regularFontName());
    QVERIFY(!theme.editorTextFormat.family.isEmpty());
}

void TestTheme::registry_labelNamesInRegistrationOrder()
{
    const StyleRegistry::Entry *e = m_theme->registry().entry("Label");
    // Stops the test here when the entry is missing, since the loop below uses the pointer. The
    // entry belongs to the registry inside m_theme.
    QVERIFY(e);
    QStringList names;
    // The named stylings are kept as a list of pairs, so their order can be compared. Adding a
    // label styling means adding its name to the expected list at the same place.
    for (const auto &p : e->named)
        names << p.first;
    const QStringList expected = {"label-debug",
                                  "label-field-label",
                                  "label-field-label-mandatory",
                                  "label-popup-headline",
                                  "label-popup-text",
                                  "label-popup-num",
                                  "label-editor-header",
                                  "label-editor-header-subline",
                                  "label-appname",
                                  "field-label-value",
                                  "field-label-value-bold",
                                  "field-label-value-small",
                                  "field-label-name",
                                  "label-product-headline",
                                  "label-product-subline",
                                  "label-product-text",
                                  "label-teaser-headline",
                                  "label-teaser-text",
                                  "lead-text-field",
                                  "lead-text-field-default",
                                  "label-pref-text",
                                  "label-pref-small-text",
                                  "label-pref-hl",
                                  "LABEL_CONTENT_HL",
                                  "LABEL_CONTENT_HL_CENTER",
                                  "LABEL_CONTENT_D",
                                  "LABEL_CONTENT_D_CENTER",
                                  "label-renderer-search-3",
                                  "label-renderer-search-3-header"};
    QCOMPARE(names, expected);
    // With no default styling, a label without a registered name keeps the look the kit gives it.
    // The tests that compare such labels with an unstyled Label depend on this.
    QVERIFY(!e->defaultStyler);
}

void TestTheme::registry_buttonContentIsNotRegistered()
{
    StyleRegistry &r = m_theme->registry();
    QCOMPARE(Theme::BUTTON_CONTENT, QStringLiteral("button-content"));
    // The constant exists but has no styling under its name, so buttons that carry it fall through
    // to the class default. Registering it would cut them off from that default, because a
    // registered name blocks it.
    QVERIFY(!r.hasName("Button", Theme::BUTTON_CONTENT));
    QVERIFY(r.hasDefault("Button"));
    // The constant and the registered name must agree letter for letter. If one of them changed
    // alone, these buttons would turn into ordinary buttons with the default background.
    QCOMPARE(Theme::BUTTON_DELETE_DATE, QStringLiteral("button-delte-date"));
    QVERIFY(r.hasName("Button", "button-delte-date"));
    QVERIFY(!r.hasName("Button", "button-delete-date"));
}

void TestTheme::registry_namesCompareExactly()
{
    StyleRegistry &r = m_theme->registry();
    QVERIFY(r.hasName("Label", "LABEL_CONTENT_HL"));
    QVERIFY(!r.hasName("Label", "label_content_hl"));
    QVERIFY(!r.hasName("Label", "label-content-hl"));
    // A toggle button is not styled through the button's entry.
    QVERIFY(r.hasName("ToggleButton", "tab-main"));
    QVERIFY(!r.hasName("Button", "tab-main"));
    // A toggle button without a name shows that the default styling of Button does not reach it
    // either; the check above covers just the named one.
    auto tab = styled<ToggleButton>();
    QVERIFY(tab->textFormat() != m_theme->buttonTextFormat);
    QVERIFY(tab->defaultSkin().tint != std::optional<quint32>(m_theme->COLOR_BUTTON_CONTENT_BG));
}

void TestTheme::button_contentNameLooksLikeNoName()
{
    auto plain = styled<Button>();
    auto content = styled<Button>({Theme::BUTTON_CONTENT});
    // Each button is compared with the theme and not with the other button, so a fault that hits
    // both the same way still shows. The loop borrows raw pointers; the two unique pointers keep
    // ownership.
    for (Button *b : {plain.get(), content.get()}) {
        QCOMPARE(b->defaultSkin().kind, Skin::Image);
        QCOMPARE(b->defaultSkin().tint, std::optional<quint32>(m_theme->COLOR_BUTTON_CONTENT_BG));
        QCOMPARE(b->textFormat(), m_theme->buttonTextFormat);
        QCOMPARE(b->paddingLeft(), 12.0);
        QCOMPARE(b->gap(), 8.0);
        QCOMPARE(b->minHeight(), 96.0);
    }
}

void TestTheme::button_sketchGetsNothingFromTheTheme()
{
    auto sketch = styled<Button>({Theme::BUTTON_SKETCH});
    // Not initialised on purpose, so it carries the plain values of the constructor as the
    // yardstick.
    const Button unstyled;
    // The name counts as a match even though its styling sets nothing. That match keeps the
    // default styling away; without it the button would have the image skin and a minimum height
    // of 96.
    QVERIFY(sketch->isThemed());
    QCOMPARE(sketch->currentSkin().kind, Skin::None);
    QCOMPARE(sketch->textFormat(), unstyled.textFormat());
    QCOMPARE(sketch->paddingTop(), 0.0);
    QCOMPARE(sketch->paddingLeft(), 0.0);
    QCOMPARE(sketch->minHeight(), 0.0);
}

void TestTheme::button_registeredNameBlocksDefaultAndUnregisteredNamesAreIgnored()
{
    // The unknown name is passed over and the second name still counts, so the position of an
    // unregistered name in the list does no harm.
    auto b = styled<Button>({QStringLiteral("no-such-style"), Theme::BUTTON_HEADER});
    QCOMPARE(b->currentSkin().kind, Skin::None);
    QCOMPARE(b->textFormat(), m_theme->buttonHeaderTextFormat);
    QCOMPARE(b->gap(), 12.0);
    QCOMPARE(b->iconPosition(), Button::IconPosition::Right);
    // The default styling would set a minimum height of 96. The value 0 shows that it did not run
    // first with the header styling laid on top.
    QCOMPARE(b->minHeight(), 0.0);
    // Only unregistered names: the class default.
    auto other = styled<Button>({QStringLiteral("no-such-style")});
    QCOMPARE(other->textFormat(), m_theme->buttonTextFormat);
    // "button-delte-date" is the registered spelling; the corrected one is not.
    auto date = styled<Button>({Theme::BUTTON_DELETE_DATE});
    QCOMPARE(date->currentSkin().kind, Skin::None);
    QCOMPARE(date->verticalAlign(), Qt::AlignVCenter);
    auto misspelt = styled<Button>({QStringLiteral("button-delete-date")});
    QCOMPARE(misspelt->textFormat(), m_theme->buttonTextFormat);
}

// Rows hold names of colours and formats and unscaled sizes. The test resolves them against the
// theme of the moment and multiplies the sizes by its scale, so one row serves both devices.
void TestTheme::buttons_lookByStyleName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("skinKind");         // Skin::Kind of the normal skin
    QTest::addColumn<QString>("tint");         // colour key of the normal skin, or "0xFFFFFF" for fixed white
    QTest::addColumn<QString>("format");       // label text format
    QTest::addColumn<QList<qreal>>("padding"); // top, right, bottom, left; ANY: the control's default
    QTest::addColumn<qreal>("gap");
    QTest::addColumn<qreal>("minHeight");

    const QList<qreal> all12{12, 12, 12, 12};
    QTest::newRow("default") << QString() << int(Skin::Image) << "COLOR_BUTTON_CONTENT_BG"
                             << "buttonTextFormat" << all12 << 8.0 << 96.0;
    // "button-content" has no styling of its own: it looks like a button without a name.
    QTest::newRow("button-content") << Theme::BUTTON_CONTENT << int(Skin::Image) << "COLOR_BUTTON_CONTENT_BG"
                                    << "buttonTextFormat" << all12 << 8.0 << 96.0;
    QTest::newRow("button-field") << Theme::BUTTON_FIELD << int(Skin::Image) << "COLOR_BUTTON_FIELD_BG"
                                  << "buttonFieldTextFormat" << all12 << 8.0 << 96.0;
    QTest::newRow("button-delete") << Theme::BUTTON_DELETE << int(Skin::Image)
                                   << "COLOR_BUTTON_CONTENT_DELETE_BG"
                                   << "buttonDeleteTextFormat" << all12 << 8.0 << 96.0;
    QTest::newRow("button-header") << Theme::BUTTON_HEADER << int(Skin::None) << QString()
                                   << "buttonHeaderTextFormat" << all12 << 12.0 << ANY;
    QTest::newRow("button-header-back") << Theme::BUTTON_HEADER_BACK << int(Skin::None) << QString()
                                        << "buttonHeaderTextFormat" << all12 << 0.0 << ANY;
    QTest::newRow("button-special") << Theme::BUTTON_SPECIAL << int(Skin::None) << QString()
                                    << "buttonSpecialTextFormat" << QList<qreal>{ANY, ANY, ANY, ANY} << 20.0
                                    << ANY;
    QTest::newRow("button-special-padding")
        << Theme::BUTTON_SPECIAL_PADDING << int(Skin::None) << QString() << "buttonSpecialTextFormat"
        << QList<qreal>{64, ANY, ANY, ANY} << 20.0 << ANY;
    QTest::newRow("button-editor-next")
        << Theme::BUTTON_EDITOR_NEXT << int(Skin::Fill) << "COLOR_EDITOR_TAB_BG"
        << "buttonSmallTextFormat" << QList<qreal>{24, ANY, 24, ANY} << 8.0 << ANY;
    QTest::newRow("button-date") << Theme::BUTTON_DATE << int(Skin::Image) << "COLOR_EDITOR_FIELD"
                                 << "editorTextFormat" << QList<qreal>{ANY, 16, ANY, 16} << ANY << 64.0;
    // The tint text starts with 0x, which marks a fixed colour that must not follow the table. The
    // right padding of -8 is a real value, which is why the mark for an uncompared size lies far
    // outside the sizes in use.
    QTest::newRow("button-editor-text-link")
        << Theme::BUTTON_EDITOR_TEXT_LINK << int(Skin::Fill) << "0xFFFFFF"
        << "editorLinkTextFormat" << QList<qreal>{ANY, -8, ANY, ANY} << ANY << ANY;
}

void TestTheme::buttons_lookByStyleName()
{
    QFETCH(QString, name);
    QFETCH(int, skinKind);
    QFETCH(QString, tint);
    QFETCH(QString, format);
    QFETCH(QList<qreal>, padding);
    QFETCH(qreal, gap);
    QFETCH(qreal, minHeight);

    for (const bool phone : {false, true}) {
        // Replaces m_theme and clears the colour document, so the document is assigned and applied
        // again in each pass before the button is created.
        useDevice(phone);
        // Colours from a configuration, so a styling that keeps a default instead of reading the table shows.
        Model::getInstance().colors = doc("<colors><COLOR_BUTTON_CONTENT_BG>#112233</COLOR_BUTTON_CONTENT_BG>"
                                          "<COLOR_BUTTON_FIELD_BG>#223344</COLOR_BUTTON_FIELD_BG>"
                                          "<COLOR_EDITOR_TAB_BG>#334455</COLOR_EDITOR_TAB_BG>"
                                          "<COLOR_EDITOR_FIELD>#445566</COLOR_EDITOR_FIELD></colors>");
        m_theme->parseXMLColors();
        const qreal S = Model::getInstance().SCALE;
        // An empty name stands for a button without style names. It becomes an empty list, not a
        // list that holds an empty string.
        auto b = styled<Button>(name.isEmpty() ? QStringList() : QStringList{name});
        const Skin skin = b->defaultSkin();
        QCOMPARE(int(skin.kind), skinKind);
        // Rows with an empty tint belong to buttons without a skin, for which there is no colour
        // to compare. A text such as 0xFFFFFF is read as a number; toUInt() accepts the prefix in
        // base 16.
        if (!tint.isEmpty())
            QCOMPARE(rgbOf(skin),
                     tint.startsWith("0x") ? tint.toUInt(nullptr, 16) : colorByName(*m_theme, tint));
        if (skin.kind == Skin::Image)
            QCOMPARE(skin.texture.scale, S); // a texture pixel covers SCALE pixels
        QCOMPARE(b->textFormat(), formatNamed(*m_theme, format));
        const qreal got[4] = {b->paddingTop(), b->paddingRight(), b->paddingBottom(), b->paddingLeft()};
        // Sizes are compared after scaling: 12 units are 12 on the tablet and 12 * 458 / 326,
        // about 16.9, on the phone. The fraction is kept, so a styling that cuts to whole pixels
        // fails in the phone pass.
        for (int i = 0; i < 4; ++i)
            if (padding.at(i) != ANY)
                QCOMPARE(got[i], padding.at(i) * S);
        if (gap != ANY)
            QCOMPARE(b->gap(), gap * S);
        if (minHeight != ANY)
            QCOMPARE(b->minHeight(), minHeight * S);
    }
}

void TestTheme::tabs_lookByStyleName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("normal");   // colour key of the normal skin
    QTest::addColumn<QString>("selected"); // colour key of the selected skin
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("selectedFormat");
    QTest::addColumn<QList<qreal>>("padding"); // top, right, bottom, left
    QTest::addColumn<qreal>("gap");
    QTest::addColumn<qreal>("minTouch");

    // The same background key stands in both columns because a main tab shows its selection
    // through the text format alone. The category and page tabs below use two different keys.
    QTest::newRow("tab-main") << Theme::TAB_MAIN << "COLOR_MAIN_TAB_BG"
                              << "COLOR_MAIN_TAB_BG"
                              << "mainMenuLargeTextFormat"
                              << "mainMenuLargeSelectedTextFormat" << QList<qreal>{8, 16, 8, 16} << 8.0
                              << 88.0;
    QTest::newRow("tab-main-phone") << Theme::TAB_MAIN_PHONE << "COLOR_MAIN_TAB_BG"
                                    << "COLOR_MAIN_TAB_BG"
                                    << "mainMenuSmallTextFormat"
                                    << "mainMenuSmallSelectedTextFormat" << QList<qreal>{10, ANY, ANY, ANY}
                                    << 4.0 << ANY;
    QTest::newRow("tab-cat") << Theme::TAB_CAT << "COLOR_EDITOR_TAB_BG"
                             << "COLOR_EDITOR_TAB_BG_SELECTED"
                             << "editorTabLargeTextFormat"
                             << "editorTabLargeSelectedTextFormat" << QList<qreal>{ANY, 24, ANY, 24} << 8.0
                             << 88.0;
    QTest::newRow("tab-cat-last") << Theme::TAB_CAT_LAST << "COLOR_EDITOR_TAB_BG"
                                  << "COLOR_EDITOR_TAB_BG_SELECTED"
                                  << "editorTabLargeTextFormat"
                                  << "editorTabLargeSelectedTextFormat" << QList<qreal>{ANY, 16, ANY, 16}
                                  << 8.0 << 88.0;
    QTest::newRow("tab-cat-compact") << Theme::TAB_CAT_COMPACT << "COLOR_EDITOR_TAB_BG"
                                     << "COLOR_EDITOR_TAB_BG_SELECTED"
                                     << "editorTabSmallTextFormat"
                                     << "editorTabSmallSelectedTextFormat" << QList<qreal>{ANY, 20, ANY, 20}
                                     << 4.0 << 88.0;
    QTest::newRow("tab-cat-last-compact")
        << Theme::TAB_CAT_LAST_COMPACT << "COLOR_EDITOR_TAB_BG"
        << "COLOR_EDITOR_TAB_BG_SELECTED"
        << "editorTabSmallTextFormat"
        << "editorTabSmallSelectedTextFormat" << QList<qreal>{ANY, 16, ANY, 16} << 4.0 << 88.0;
    QTest::newRow("tab-page") << Theme::TAB_PAGE << "COLOR_EDITOR_SUBTAB_BG"
                              << "COLOR_EDITOR_SUBTAB_BG_SELECTED"
                              << "editorPageTabTextFormat"
                              << "editorPageTabSelectedTextFormat" << QList<qreal>{8, 32, 4, 32} << ANY
                              << 88.0;
    // The first and last page tabs mirror each other: 16 on the outer side and 32 on the inner
    // side, where a middle tab has 32 on both.
    QTest::newRow("tab-page-first") << Theme::TAB_PAGE_FIRST << "COLOR_EDITOR_SUBTAB_BG"
                                    << "COLOR_EDITOR_SUBTAB_BG_SELECTED"
                                    << "editorPageTabTextFormat"
                                    << "editorPageTabSelectedTextFormat" << QList<qreal>{6, 32, 4, 16} << 0.0
                                    << 88.0;
    QTest::newRow("tab-page-last") << Theme::TAB_PAGE_LAST << "COLOR_EDITOR_SUBTAB_BG"
                                   << "COLOR_EDITOR_SUBTAB_BG_SELECTED"
                                   << "editorPageTabTextFormat"
                                   << "editorPageTabSelectedTextFormat" << QList<qreal>{6, 16, 4, 32} << 0.0
                                   << 88.0;
}

void TestTheme::tabs_lookByStyleName()
{
    QFETCH(QString, name);
    QFETCH(QString, normal);
    QFETCH(QString, selected);
    QFETCH(QString, format);
    QFETCH(QString, selectedFormat);
    QFETCH(QList<qreal>, padding);
    QFETCH(qreal, gap);
    QFETCH(qreal, minTouch);

    // Every colour of a configuration differs, so a skin in the wrong colour key shows.
    QByteArray colors("<colors>");
    // Entry n gets 0x101010 + n * 0x020202. The first is 0x121212 and the 42nd is 0x646464, so the
    // values differ, have six digits each and never carry from one byte into the next. A table
    // that grows far enough to push a byte past 0xFF would break this.
    int n = 0;
    for (const auto &c : Theme::colorTable())
        colors += "<" + QByteArray(c.name) + ">#" + QByteArray::number(0x101010 + 0x020202 * ++n, 16) + "</" +
                  QByteArray(c.name) + ">";
    colors += "</colors>";

    for (const bool phone : {false, true}) {
        useDevice(phone);
        Model::getInstance().colors = XmlElement::parse(colors);
        m_theme->parseXMLColors();
        const qreal S = Model::getInstance().SCALE;

        auto tab = styled<ToggleButton>({name});
        QCOMPARE(rgbOf(tab->currentSkin()), colorByName(*m_theme, normal));
        QCOMPARE(tab->currentTextFormat(), formatNamed(*m_theme, format));
        // The same tab is checked before and after selection, so both looks must come from a
        // single styling pass, with the state choosing between them.
        tab->setSelected(true);
        QCOMPARE(rgbOf(tab->currentSkin()), colorByName(*m_theme, selected));
        QCOMPARE(tab->currentTextFormat(), formatNamed(*m_theme, selectedFormat));
        const qreal got[4] = {tab->paddingTop(), tab->paddingRight(), tab->paddingBottom(),
                              tab->paddingLeft()};
        for (int i = 0; i < 4; ++i)
            if (padding.at(i) != ANY)
                QCOMPARE(got[i], padding.at(i) * S);
        if (gap != ANY)
            QCOMPARE(tab->gap(), gap * S);
        // The touch width is also the smallest drawn width in these rows, so a tab with a short
        // label stays as wide as the area it can be hit in.
        if (minTouch != ANY) {
            QCOMPARE(tab->minTouchWidth(), minTouch * S);
            QCOMPARE(tab->minWidth(), minTouch * S);
        }
    }
}

void TestTheme::button_pressedSkinOrLabelAtHalfOpacity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasSkin");
    QTest::newRow("default") << QString() << true;
    QTest::newRow("button-field") << Theme::BUTTON_FIELD << true;
    QTest::newRow("button-delete") << Theme::BUTTON_DELETE << true;
    QTest::newRow("button-header") << Theme::BUTTON_HEADER << false;
    QTest::newRow("button-header-back") << Theme::BUTTON_HEADER_BACK << false;
    QTest::newRow("button-special") << Theme::BUTTON_SPECIAL << false;
    QTest::newRow("button-special-padding") << Theme::BUTTON_SPECIAL_PADDING << false;
}

void TestTheme::button_pressedSkinOrLabelAtHalfOpacity()
{
    QFETCH(QString, name);
    QFETCH(bool, hasSkin);
    auto b = styled<Button>(name.isEmpty() ? QStringList() : QStringList{name});
    QCOMPARE(b->currentSkin().kind, hasSkin ? Skin::Image : Skin::None);
    QCOMPARE(b->currentLabelAlpha(), 1.0);
    b->setDown(true);
    // Pressing gives feedback in one place. A button with a background fades the background to 0.5
    // and keeps its label clear; a button without one has nothing to fade but the label.
    if (hasSkin) {
        QCOMPARE(b->currentSkin().kind, Skin::Image);
        QCOMPARE(b->currentSkin().alpha, 0.5);
        QCOMPARE(b->currentLabelAlpha(), 1.0);
    } else {
        QCOMPARE(b->currentSkin().kind, Skin::None);
        QCOMPARE(b->currentLabelAlpha(), 0.5);
    }
}

void TestTheme::button_disabledDateButtonDimsLabel()
{
    auto b = styled<Button>({Theme::BUTTON_DATE});
    b->setEnabled(false);
    // The format itself does not change when the button is disabled; the dimming comes from the
    // alpha applied when the label is drawn. A styling with a separate grey format would fail
    // here.
    QCOMPARE(b->currentTextFormat(), m_theme->editorTextFormat);
    QCOMPARE(b->currentLabelAlpha(), 0.5);
    QCOMPARE(b->horizontalAlign(), Qt::AlignLeft);
    QCOMPARE(b->minWidth(), 64.0);
    QCOMPARE(b->minHeight(), 64.0);
    // The text link's right padding is negative.
    auto link = styled<Button>({Theme::BUTTON_EDITOR_TEXT_LINK});
    QCOMPARE(link->paddingRight(), -8.0);
    QCOMPARE(rgbOf(link->defaultSkin()), 0xFFFFFFu);
}

void TestTheme::button_disabledPickerDimsLabelAndIconOnNormalSkin()
{
    auto b = styled<Button>({Theme::BUTTON_PICKER});
    QCOMPARE(b->currentIcon().tint, std::optional<quint32>(m_theme->COLOR_EDITOR_ICON));
    QVERIFY(!b->currentIcon().texture.isNull());
    QCOMPARE(b->iconPosition(), Button::IconPosition::Right);
    b->setDown(true);
    QCOMPARE(b->currentSkin().alpha, 0.5);
    // Released before disabling, so that the skin alpha of 1.0 checked next belongs to the
    // disabled state and not to a mix of both.
    b->setDown(false);
    b->setEnabled(false);
    QCOMPARE(b->currentSkin().alpha, 1.0);
    QCOMPARE(b->currentSkin().tint, std::optional<quint32>(m_theme->COLOR_EDITOR_FIELD));
    QCOMPARE(b->currentLabelAlpha(), 0.5);
    QCOMPARE(b->currentIcon().alpha, 0.5);
    QCOMPARE(b->currentTextFormat(), m_theme->editorTextFormat);
}

void TestTheme::button_pickerLabelAtTheLeftEdgeAndIconAtTheRightEdge()
{
    auto b = styled<Button>({Theme::BUTTON_PICKER});
    b->setLabel(QStringLiteral("Trade fair visitor"));
    // An infinite gap hands all spare width to the space between label and icon, which pushes them
    // to opposite edges.
    QVERIFY(b->hasInfiniteGap());
    // Taken before the resize, as the starting point for both cases: 300 pixels too wide, then
    // exactly fitting.
    const QSize natural = b->sizeHint();
    b->resize(natural.width() + 300, natural.height());
    const Button::Layout l = b->layoutContent(QRectF(b->rect()));
    // The expected edges are the side padding of 16 at scale 1: the label starts at 16 and the
    // icon ends at the width minus 16. Half a pixel is allowed for rounding in the layout.
    QVERIFY(qAbs(l.label.left() - 16) <= 0.5);
    QVERIFY(qAbs(l.icon.right() - (b->width() - 16)) <= 0.5);
    // At its natural width the two keep a gap between them.
    b->resize(natural);
    const Button::Layout tight = b->layoutContent(QRectF(b->rect()));
    // An infinite gap could shrink to nothing when no width is spare. The natural size must
    // therefore already include a small gutter, or label and icon would touch.
    QVERIFY(tight.icon.left() - tight.label.right() >= m_theme->smallGutterSize() - 0.5);
}

void TestTheme::disabled_buttonsAndSwitchesDrawLabelAndIconAtHalfOpacity_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("default") << QString();
    QTest::newRow("button-content") << Theme::BUTTON_CONTENT;
    QTest::newRow("button-field") << Theme::BUTTON_FIELD;
    QTest::newRow("button-delete") << Theme::BUTTON_DELETE;
    QTest::newRow("button-header") << Theme::BUTTON_HEADER;
    QTest::newRow("button-header-back") << Theme::BUTTON_HEADER_BACK;
    QTest::newRow("button-special") << Theme::BUTTON_SPECIAL;
    QTest::newRow("button-special-padding") << Theme::BUTTON_SPECIAL_PADDING;
    QTest::newRow("button-editor-next") << Theme::BUTTON_EDITOR_NEXT;
    QTest::newRow("button-ocr-picker") << Theme::BUTTON_OCR_PICKER;
    QTest::newRow("button group") << QString(ButtonGroup::BUTTON_STYLE_NAME);
}

void TestTheme::disabled_buttonsAndSwitchesDrawLabelAndIconAtHalfOpacity()
{
    QFETCH(QString, name);
    auto b = styled<Button>(name.isEmpty() ? QStringList() : QStringList{name});
    // Owners give the icon after styling.
    b->setDefaultIcon(
        Skin::image(m_atlas.getTexture(QStringLiteral("icon_upload_128")), m_theme->COLOR_EDITOR_ICON));
    // Copied while the button is still enabled, as the reference for the disabled state; the skin
    // must stay the same and just the content fade.
    const Skin normalSkin = b->currentSkin();
    QCOMPARE(b->currentLabelAlpha(), 1.0);
    QCOMPARE(b->currentIcon().alpha, 1.0);
    b->setEnabled(false);
    QCOMPARE(b->currentLabelAlpha(), 0.5);
    QCOMPARE(b->currentIcon().alpha, 0.5);
    // On the normal skin.
    QCOMPARE(b->currentSkin().kind, normalSkin.kind);
    QCOMPARE(b->currentSkin().alpha, normalSkin.alpha);

    // A toggle switch dims its texts and its thumb.
    auto sw = styled<ToggleSwitch>();
    // The thumb is a button of its own, so it is styled here before its skin is read.
    sw->thumb()->ensureInitialized();
    sw->setEnabled(false);
    // findChildren() searches the whole subtree, so a label nested inside a part of the switch is
    // covered too. The effective alpha is compared because the dimming may be set on a parent
    // instead of the label.
    for (Label *text : sw->findChildren<Label *>())
        QCOMPARE(Kit::effectiveAlpha(text), 0.5);
    QCOMPARE(sw->thumb()->currentSkin().alpha, 0.5);
    QCOMPARE(sw->thumb()->currentSkin().tint, std::optional<quint32>(m_theme->COLOR_EDITOR_ICON));
}

void TestTheme::kitControlsWithoutStylingOfTheirOwn_takeTheThemesColours()
{
    // Toggle buttons outside a tab bar: field colours, the tabs' selection colour when selected.
    auto toggle = styled<ToggleButton>();
    // These toggle buttons carry no name, so their look comes from the default styling of their
    // class.
    QCOMPARE(toggle->currentSkin().tint, std::optional<quint32>(m_theme->COLOR_BUTTON_FIELD_BG));
    QCOMPARE(toggle->currentTextFormat(), m_theme->buttonFieldTextFormat);
    toggle->setSelected(true);
    QCOMPARE(toggle->currentSkin().tint, std::optional<quint32>(m_theme->COLOR_EDITOR_TAB_BG_SELECTED));
    QCOMPARE(toggle->currentTextFormat().color, m_theme->COLOR_EDITOR_TAB_TEXT_SELECTED);
    // A tab keeps its own look.
    auto tab = styled<ToggleButton>({Theme::TAB_MAIN});
    // Selected as well, because that is where the default would show: a toggle button without a
    // name turns to the selection colour of the editor tabs, while this one keeps the main tab
    // background.
    tab->setSelected(true);
    QCOMPARE(rgbOf(tab->currentSkin()), m_theme->COLOR_MAIN_TAB_BG);

    // Text areas look like text inputs.
    auto area = styled<TextArea>();
    QCOMPARE(area->currentBackgroundSkin().tint, std::optional<quint32>(m_theme->COLOR_EDITOR_FIELD));
    QCOMPARE(area->currentTextFormat().color, m_theme->COLOR_EDITOR_TEXT);
    // The prompt shown while the area is empty is compared as a whole format, not by colour alone.
    QCOMPARE(area->currentPromptFormat(), m_theme->lightTextFormat());
    QCOMPARE(area->paddingLeft(), 14.0);

    // Plain list rows take the picker rows' colours and the theme's font.
    auto row = styled<DefaultListItemRenderer>();
    QCOMPARE(rgbOf(row->currentSkin()), m_theme->COLOR_POPUP_LIST_ITEM_BG);
    QCOMPARE(row->currentTextFormat(), m_theme->listMediumTextFormat);
    QVERIFY(!row->currentTextFormat().family.isEmpty());
    row->setSelected(true);
    QCOMPARE(rgbOf(row->currentSkin()), m_theme->COLOR_POPUP_LIST_ITEM_BG_SELECTED);
    QCOMPARE(row->currentTextFormat(), m_theme->listMediumSelectedTextFormat);

    // Spinner rows have no skin of their own (the band marks the selection), also in a date-time spinner.
    for (const QString &name : {QString(SpinnerList::ITEM_RENDERER_STYLE_NAME),
                                QString(DateTimeSpinner::ITEM_RENDERER_STYLE_NAME)}) {
        auto wheelRow = styled<DefaultListItemRenderer>({name});
        // Selection must make no difference here. A plain row would take the selected background,
        // which would be painted across the band that already marks the selected value.
        wheelRow->setSelected(true);
        QCOMPARE(wheelRow->currentSkin().kind, Skin::None);
        QCOMPARE(wheelRow->currentTextFormat().color, m_theme->listMediumTextFormat.color);
    }
}

void TestTheme::label_namesCompareExactly()
{
    auto upper = styled<Label>({QStringLiteral("LABEL_CONTENT_HL")});
    auto lower = styled<Label>({QStringLiteral("label_content_hl")});
    const Label unstyled;
    QCOMPARE(upper->textFormat(), m_theme->listLargeBoldTextFormat);
    QVERIFY(upper->wordWrap());
    // The lower-case name matches no styling and labels have no default one, so the label looks
    // like one the theme never touched. A comparison that ignored case would give it the bold list
    // format.
    QCOMPARE(lower->textFormat(), unstyled.textFormat());
    QCOMPARE(lower->wordWrap(), unstyled.wordWrap());
}

void TestTheme::label_namesRunInListOrder()
{
    // Both stylings run, one after the other, and the later one overwrites what it sets. Here the
    // field label decides the text format; in the reversed list below the pop-up text does. The
    // order of the control's own names matters, not the order of registration.
    auto a = styled<Label>({Theme::LABEL_POPUP_TEXT, Theme::LABEL_FIELD_LABEL});
    QCOMPARE(a->textFormat(), m_theme->editorLabelTextFormat);
    // What the later styling leaves alone stays from the earlier one.
    QVERIFY(a->alignment() & Qt::AlignHCenter);
    QCOMPARE(a->leading(), 4.0);
    auto b = styled<Label>({Theme::LABEL_FIELD_LABEL, Theme::LABEL_POPUP_TEXT});
    QCOMPARE(b->textFormat(), m_theme->popupTextFormat);
}

void TestTheme::label_productTextKeepsDefaultLook()
{
    const Label unstyled;
    for (const QString &name :
         {Theme::LABEL_PRODUCT_TEXT, Theme::LABEL_PRODUCT_HEADLINE, Theme::LABEL_PRODUCT_SUBLINE}) {
        // Compared property by property with a label that was never styled, so a setting added to
        // one of these stylings shows at once.
        auto l = styled<Label>({name});
        QCOMPARE(l->textFormat(), unstyled.textFormat());
        QCOMPARE(l->alignment(), unstyled.alignment());
        QCOMPARE(l->wordWrap(), unstyled.wordWrap());
        QCOMPARE(l->leading(), unstyled.leading());
    }
}

void TestTheme::label_paragraphSettings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<double>("leading");
    // Scale 1.5 in these rows, so scaled leadings show.
    QTest::newRow("popup text") << Theme::LABEL_POPUP_TEXT << true << true << 6.0;
    // Leadings grow with the scale: 8 units become 12 at scale 1.5, just as the 4 units of the
    // pop-up text become 6.
    QTest::newRow("teaser text") << Theme::LABEL_TEASER_TEXT << true << true << 12.0;
    QTest::newRow("popup headline") << Theme::LABEL_POPUP_HEADLINE << true << false << 0.0;
    QTest::newRow("popup num") << Theme::LABEL_POPUP_NUM << true << false << 0.0;
    QTest::newRow("field label") << Theme::LABEL_FIELD_LABEL << false << true << 0.0;
    QTest::newRow("value bold") << Theme::FIELD_LABEL_VALUE_BOLD << false << false << 0.0;
    QTest::newRow("plain text block") << Theme::LEAD_TEXT_FIELD_DEFAULT << false << true << 6.0;
    QTest::newRow("content description centred") << Theme::LABEL_CONTENT_D_CENTER << true << true << 6.0;
}

void TestTheme::label_paragraphSettings()
{
    QFETCH(QString, name);
    QFETCH(bool, centred);
    QFETCH(bool, wrap);
    QFETCH(double, leading);
    // 396 / 264 gives scale 1.5. It has to run before the label is created, because a label takes
    // its values when it is styled.
    m_theme->initialize(396, true);
    auto l = styled<Label>({name});
    // Tests the single flag, since alignment() may also hold a vertical part that would spoil a
    // comparison for equality.
    QCOMPARE(bool(l->alignment() & Qt::AlignHCenter), centred);
    QCOMPARE(l->wordWrap(), wrap);
    QCOMPARE(l->leading(), leading);
}

void TestTheme::label_styleNameAddedLaterRestylesAtOnce()
{
    auto l = styled<Label>();
    const TextFormat before = l->textFormat();
    // Guards the check below: if an unnamed label already had the target format, adding the name
    // would prove nothing.
    QVERIFY(before != m_theme->contentSmallTextFormat);
    // The label is already initialised, so setting a name now must run the styling by itself, with
    // no second ensureInitialized().
    l->setStyleName(Theme::LABEL_CONTENT_D);
    QCOMPARE(l->textFormat(), m_theme->contentSmallTextFormat);
    QVERIFY(l->wordWrap());

    // Linked text blocks: the fixed face and colour, touches for the renderer.
    Model::getInstance().colors = doc("<colors><COLOR_EDITOR_TEXT>#FF0000</COLOR_EDITOR_TEXT></colors>");
    m_theme->parseXMLColors();
    auto linked = styled<Label>({Theme::LEAD_TEXT_FIELD});
    QCOMPARE(linked->textFormat().family, QStringLiteral("SourceSansPro"));
    // The document has just made the editor text red, so 0x333333 shows that this format takes its
    // colour from a fixed value and not from the table.
    QCOMPARE(linked->textFormat().color, 0x333333u);
    QCOMPARE(linked->textFormat().size, 28.0);
    QVERIFY(!linked->simplifiedHitTest());
}

void TestTheme::input_dropdownSearchGetsOnlyItsOwnStyling()
{
    auto search = styled<TextInput>({Theme::INPUT_DROPDOWN_SEARCH});
    // No tint means the default input styling did not run beneath the named one; a plain input
    // gets the editor field colour, as checked further down.
    QCOMPARE(search->currentBackgroundSkin().tint, std::nullopt);
    QCOMPARE(search->paddingTop(), 14.0);
    QCOMPARE(search->paddingBottom(), 10.0);
    search->setEnabled(false);
    // The prompt stays in the editor format even when the input is disabled, whereas a plain input
    // switches to the disabled format.
    QCOMPARE(search->currentPromptFormat(), m_theme->editorTextFormat);

    auto plain = styled<TextInput>();
    QCOMPARE(plain->currentBackgroundSkin().tint, std::optional<quint32>(m_theme->COLOR_EDITOR_FIELD));
    QCOMPARE(plain->currentTextFormat().family, QStringLiteral("Helvetica"));
    QCOMPARE(plain->currentTextFormat().color, m_theme->COLOR_EDITOR_TEXT);
    plain->setEnabled(false);
    QCOMPARE(plain->currentTextFormat().color, 0x8A8A8Au);
    QCOMPARE(plain->currentPromptFormat(), m_theme->disabledTextFormat());
}

void TestTheme::input_focusedDefaultInputTakesSelectedColour()
{
    QWidget window;
    // The inputs are children of the window on the stack and are deleted with it, so the plain
    // pointers need no delete.
    auto *plain = new TextInput(&window);
    auto *search = new TextInput(&window);
    search->setStyleName(Theme::INPUT_DROPDOWN_SEARCH);
    window.show();
    window.activateWindow();
    // Activation and focus arrive through the event loop and not at once. Without the wait, and
    // the polling check after setFocus(), the skin would be read before the input knows that it is
    // focused.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus goes to the inner editor widget, and the control around it has to notice this and
    // change its own background.
    plain->editor()->setFocus();
    QTRY_VERIFY(plain->editor()->hasFocus());
    QCOMPARE(plain->currentBackgroundSkin().tint,
             std::optional<quint32>(m_theme->COLOR_EDITOR_FIELD_SELECTED));
    // Moving the focus shows that the named input does not take over the focus colour of the
    // default styling.
    search->editor()->setFocus();
    QTRY_VERIFY(search->editor()->hasFocus());
    QCOMPARE(search->currentBackgroundSkin().tint, std::nullopt);
}

void TestTheme::input_focusedTextStaysReadableOnTheFocusedColour()
{
    QWidget window;
    auto *plain = new TextInput(&window);
    auto *area = new TextArea(&window);
    area->move(0, 200);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // By default the focused background is dark: black text would vanish on it.
    plain->editor()->setFocus();
    QTRY_VERIFY(plain->editor()->hasFocus());
    // The default focus background 0x034266 is dark, so the text turns white instead of keeping
    // the black of COLOR_EDITOR_TEXT.
    QCOMPARE(plain->currentTextFormat().color, 0xFFFFFFu);
    QCOMPARE(plain->currentTextFormat().family, QStringLiteral("Helvetica"));
    // The prompt must leave its usual colour, which is meant for the light field, and must not
    // match the background either, where it could not be seen.
    QVERIFY(plain->currentPromptFormat().color != m_theme->lightTextFormat().color);
    QVERIFY(plain->currentPromptFormat().color != m_theme->COLOR_EDITOR_FIELD_SELECTED);
    area->editor()->setFocus();
    QTRY_VERIFY(area->editor()->hasFocus());
    QCOMPARE(area->currentTextFormat().color, 0xFFFFFFu);
    // The first input lost its focus to the text area and has to go back to the normal text
    // colour; a white left over would be hard to read on the light field.
    QCOMPARE(plain->currentTextFormat().color, m_theme->COLOR_EDITOR_TEXT);

    // A configured light focus colour keeps the configured text colour.
    Model::getInstance().colors =
        doc("<colors><COLOR_EDITOR_FIELD_SELECTED>#DDEEFF</COLOR_EDITOR_FIELD_SELECTED>"
            "<COLOR_EDITOR_TEXT>#222222</COLOR_EDITOR_TEXT></colors>");
    m_theme->parseXMLColors();
    // A new input is created after the document is applied, because the inputs above took their
    // colours when they were styled.
    auto *later = new TextInput(&window);
    later->move(0, 400);
    // A child added to a window that is already visible stays hidden until it is shown, and a
    // hidden widget cannot take the focus.
    later->show();
    later->editor()->setFocus();
    QTRY_VERIFY(later->editor()->hasFocus());
    QCOMPARE(later->currentBackgroundSkin().tint, std::optional<quint32>(0xDDEEFFu));
    QCOMPARE(later->currentTextFormat().color, 0x222222u);
}

void TestTheme::tabs_compactLeadingScalesOnlyForMiddleTabs_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("middle");
    QTest::addColumn<double>("last");
    // 528 / 264 is scale 2. The middle tab's -2 becomes -4 there and meets the fixed -4 of the
    // last tab, so this row alone could not tell the two rules apart; the row at scale 1 can.
    QTest::newRow("scale 2") << 528.0 << -4.0 << -4.0;
    QTest::newRow("scale 1") << 264.0 << -2.0 << -4.0;
}

void TestTheme::tabs_compactLeadingScalesOnlyForMiddleTabs()
{
    QFETCH(double, dpi);
    QFETCH(double, middle);
    QFETCH(double, last);
    // Sets the scale before the two tabs are created, as they work out their leading while being
    // styled.
    m_theme->initialize(dpi, true);
    auto mid = styled<ToggleButton>({Theme::TAB_CAT_COMPACT});
    auto end = styled<ToggleButton>({Theme::TAB_CAT_LAST_COMPACT});
    QCOMPARE(mid->labelLeading(), middle);
    QCOMPARE(end->labelLeading(), last);
    QVERIFY(mid->labelWordWrap());
    QCOMPARE(mid->horizontalAlign(), Qt::AlignHCenter);
}

void TestTheme::tabs_mainTabKeepsBackgroundWhenSelected()
{
    auto tab = styled<ToggleButton>({Theme::TAB_MAIN});
    QCOMPARE(rgbOf(tab->currentSkin()), m_theme->COLOR_MAIN_TAB_BG);
    QCOMPARE(tab->currentTextFormat(), m_theme->mainMenuLargeTextFormat);
    tab->setSelected(true);
    QCOMPARE(rgbOf(tab->currentSkin()), m_theme->COLOR_MAIN_TAB_BG);
    QCOMPARE(tab->currentTextFormat(), m_theme->mainMenuLargeSelectedTextFormat);
    QCOMPARE(tab->iconPosition(), Button::IconPosition::Top);
    // Category tabs change their skin colour.
    auto cat = styled<ToggleButton>({Theme::TAB_CAT});
    QCOMPARE(rgbOf(cat->currentSkin()), m_theme->COLOR_EDITOR_TAB_BG);
    cat->setSelected(true);
    QCOMPARE(rgbOf(cat->currentSkin()), m_theme->COLOR_EDITOR_TAB_BG_SELECTED);
    // Read from the selected skin, so this shows that the skin for the selected state carries its
    // slice settings as well as its own tint.
    QCOMPARE(cat->currentSkin().texture.threeSliceStart, 34);
    QCOMPARE(cat->currentSkin().texture.threeSliceLength, 60);
    // Tabs are toggle buttons: the button's entry does not style them.
    auto tabWithButtonName = styled<ToggleButton>({Theme::BUTTON_DELETE});
    // The name has a styling for Button, but the lookup starts from the class of the control. On a
    // toggle button it must not bring in the red background or the delete text format.
    QVERIFY(tabWithButtonName->currentSkin().tint !=
            std::optional<quint32>(m_theme->COLOR_BUTTON_CONTENT_DELETE_BG));
    QVERIFY(tabWithButtonName->currentTextFormat() != m_theme->buttonDeleteTextFormat);
}

void TestTheme::tabs_pagePaddings()
{
    auto page = styled<ToggleButton>({Theme::TAB_PAGE});
    auto first = styled<ToggleButton>({Theme::TAB_PAGE_FIRST});
    auto last = styled<ToggleButton>({Theme::TAB_PAGE_LAST});
    QCOMPARE(page->paddingTop(), 8.0);
    QCOMPARE(first->paddingTop(), 6.0);
    QCOMPARE(last->paddingTop(), 6.0);
    QCOMPARE(first->paddingLeft(), 16.0);
    QCOMPARE(first->paddingRight(), 32.0);
    QCOMPARE(last->paddingLeft(), 32.0);
    QCOMPARE(last->paddingRight(), 16.0);
    QCOMPARE(page->minTouchWidth(), 88.0);
}

void TestTheme::checkAndRadio_byClassKey()
{
    // No style name is set: the class key by itself leads to the styling.
    Keyed<Check> check(Theme::KEY_CHECK_BOX);
    check.ensureInitialized();
    QCOMPARE(check.currentSkin().tint, std::optional<quint32>(m_theme->COLOR_EDITOR_FIELD));
    // Unselected: an invisible 64 x 64 placeholder holds the mark's place.
    QCOMPARE(check.currentIcon().alpha, 0.0);
    // The placeholder has the full size of the mark, so the label does not shift sideways when the
    // box is checked.
    QCOMPARE(check.iconSize(), QSizeF(64, 64));
    check.setChecked(true);
    QCOMPARE(check.currentIcon().tint, std::optional<quint32>(m_theme->COLOR_EDITOR_ICON));
    QVERIFY(!check.currentIcon().texture.isNull());
    QCOMPARE(check.textFormat(), m_theme->editorLargeTextFormat);
    QVERIFY(check.labelWordWrap());
    QCOMPARE(check.gap(), 24.0);
    // The check box sets no touch width, while the radio button below asks for 88 by 88; the two
    // stylings are separate and must not be merged without keeping this difference.
    QCOMPARE(check.minTouchWidth(), 0.0);

    Keyed<Radio> radio(Theme::KEY_RADIO_BOX);
    radio.ensureInitialized();
    QCOMPARE(radio.minTouchWidth(), 88.0);
    QCOMPARE(radio.minTouchHeight(), 88.0);
    QCOMPARE(radio.paddingLeft(), 8.0);
    QCOMPARE(radio.gap(), 20.0);

    // A kit check box without the application's key is not styled as one.
    auto kitCheck = styled<Check>();
    // Its own class key has no entry in the registry, so it stays unthemed. The application's key
    // is what brings the look, not the Check class.
    QVERIFY(!kitCheck->isThemed());
}

void TestTheme::header_statusBarPaddingAndColourAtStyleTime()
{
    // Set just for the moment of styling and put back right after it. That shows the header copies
    // the value when it is styled, and it is needed because init() does not reset this field.
    Model::getInstance().STATUSBAR_PADDING = 20;
    auto header = styled<Header>();
    Model::getInstance().STATUSBAR_PADDING = 0;
    QCOMPARE(header->minWidth(), 88);
    // The status bar padding is added to the base height: 88 + 20 = 108. The width stays at 88.
    QCOMPARE(header->minHeight(), 108);
    QCOMPARE(header->paddingTop(), 20);
    QCOMPARE(header->paddingLeft(), 14);
    QCOMPARE(header->gap(), 16);
    QCOMPARE(header->titleGap(), 12);
    QCOMPARE(header->titleFormat(), m_theme->headerTextFormat);

    // A colour change reaches headers built afterwards only.
    Model::getInstance().colors = doc("<colors><COLOR_HEADER_TEXT>#FF0000</COLOR_HEADER_TEXT></colors>");
    m_theme->parseXMLColors();
    auto later = styled<Header>();
    QCOMPARE(later->titleFormat().color, 0xFF0000u);
    // The first header keeps the colour it copied when it was styled. A new configuration reaches
    // headers on screen only when they are styled again.
    QCOMPARE(header->titleFormat().color, 0x034266u);

    // The title bar of a panel.
    Panel panel;
    panel.ensureInitialized();
    Header *bar = panel.header();
    // The title bar is a control of its own inside the panel, so it is initialised separately
    // before its values are read.
    bar->ensureInitialized();
    QCOMPARE(bar->paddingBottom(), 0);
    QCOMPARE(bar->paddingTop(), m_theme->smallGutterSize());
    QCOMPARE(bar->gap(), m_theme->smallGutterSize());
    QCOMPARE(rgbOf(bar->backgroundSkin()), m_theme->COLOR_HEADER_BG);
}

void TestTheme::popups_stayWhiteWhateverTheColours()
{
    // Fills the whole table with one dark colour. A pop-up part that reads its colour from the
    // table then shows 0x123456 instead of white.
    QString xml = "<colors>";
    for (const auto &d : kDefaults)
        xml += "<" + d.first + ">#123456</" + d.first + ">";
    xml += "</colors>";
    Model::getInstance().colors = XmlElement::parse(xml);
    m_theme->parseXMLColors();
    auto callout = styled<Callout>();
    QCOMPARE(rgbOf(callout->backgroundSkin()), 0xFFFFFFu);
    QCOMPARE(callout->topArrowSkin().tint, std::optional<quint32>(0xFFFFFF));
    QVERIFY(!callout->leftArrowSkin().texture.isNull());
    QCOMPARE(callout->paddingLeft(), 8);
    auto panel = styled<Panel>();
    QCOMPARE(rgbOf(panel->backgroundSkin()), 0xFFFFFFu);
    QCOMPARE(panel->paddingTop(), 0);
    // The backdrops are black: 0.25 behind pop-ups, 0.15 behind callouts.
    auto alphaOf = [](PopUpManager::BackdropFactory f) {
        // The factory hands over a new widget and the unique pointer deletes it after the sample
        // is taken.
        std::unique_ptr<QWidget> w(f());
        w->resize(8, 8);
        QImage img(8, 8, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // DrawChildren on its own leaves out the window background that render() would otherwise
        // paint, so the sampled pixel holds just what the backdrop draws on the transparent image.
        w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor c = img.pixelColor(4, 4);
        return std::make_pair(c.rgb() & 0xFFFFFFu, c.alphaF());
    };
    const auto popUp = alphaOf(PopUpManager::backdropFactory());
    const auto calloutBackdrop = alphaOf(Callout::backdropFactory());
    QCOMPARE(popUp.first, 0x000000u);
    // Alpha is stored in 8 bits, so 0.25 comes back as 64 / 255, about 0.251, and 0.15 as 38 /
    // 255, about 0.149. The tolerance of 0.01 covers this.
    QVERIFY(qAbs(popUp.second - 0.25) < 0.01);
    QCOMPARE(calloutBackdrop.first, 0x000000u);
    QVERIFY(qAbs(calloutBackdrop.second - 0.15) < 0.01);
}

void TestTheme::toggleSwitch_partsStyledByKitNames()
{
    auto sw = styled<ToggleSwitch>();
    for (Button *track : {sw->onTrack(), sw->offTrack()}) {
        // The tracks and the thumb are buttons, each with its own styling pass, so each one is
        // initialised before it is read.
        track->ensureInitialized();
        QCOMPARE(track->defaultSkin().tint, std::optional<quint32>(m_theme->COLOR_EDITOR_FIELD));
        QCOMPARE(track->minWidth(), 64.0);
    }
    sw->thumb()->ensureInitialized();
    QCOMPARE(sw->thumb()->defaultSkin().tint, std::optional<quint32>(m_theme->COLOR_EDITOR_ICON));
    QCOMPARE(sw->thumb()->minHeight(), 60.0);

    // Button-group buttons take the field colours, not the default button look.
    auto groupButton = styled<Button>({ButtonGroup::BUTTON_STYLE_NAME});
    // The default button look would give COLOR_BUTTON_CONTENT_BG here, so this also shows that the
    // group's name is registered and blocks the default.
    QCOMPARE(groupButton->defaultSkin().tint, std::optional<quint32>(m_theme->COLOR_BUTTON_FIELD_BG));
    QCOMPARE(groupButton->iconPosition(), Button::IconPosition::Top);
}

void TestTheme::spinner_dateTimeListsAndRows()
{
    auto list = styled<SpinnerList>({QString(DateTimeSpinner::LIST_STYLE_NAME)});
    // The list passes this name on to the rows it creates. It has to match the name under which
    // the row styling checked below is registered, or the rows would fall back to the plain list
    // look.
    QCOMPARE(list->itemRendererStyleName(), QString(DateTimeSpinner::ITEM_RENDERER_STYLE_NAME));
    QCOMPARE(list->selectionOverlaySkin().alpha, 0.05);
    QCOMPARE(rgbOf(list->selectionOverlaySkin()), 0x000000u);
    auto row = styled<DefaultListItemRenderer>({QString(DateTimeSpinner::ITEM_RENDERER_STYLE_NAME)});
    QCOMPARE(row->paddingLeft(), 48.0);
    // QCOMPARE wants both sides to have the same type, hence the conversion.
    QCOMPARE(row->gap(), qreal(m_theme->smallGutterSize()));
    QCOMPARE(row->currentTextFormat(), m_theme->listMediumTextFormat);
    QCOMPARE(row->accessoryPosition(), DefaultListItemRenderer::Position::Left);
}

void TestTheme::rows_bottomBorderRowsByName()
{
    // The row styling is found by the class key together with the row name; the last row in this
    // test has the key but no name and gets no divider.
    Keyed<DefaultListItemRenderer> picker(Theme::KEY_BOTTOM_BORDER_ITEM_RENDERER);
    picker.setStyleName(Theme::RENDERER_PICKER);
    picker.ensureInitialized();
    QCOMPARE(rgbOf(picker.currentSkin()), m_theme->COLOR_POPUP_LIST_ITEM_BG);
    picker.setDown(true);
    QCOMPARE(rgbOf(picker.currentSkin()), m_theme->COLOR_POPUP_LIST_ITEM_BG_SELECTED);
    // The divider is handed over as a property holding a widget pointer. A missing property gives
    // a null pointer, the cast then gives null as well, and the check fails cleanly instead of
    // crashing.
    auto *divider = picker.property("borderBottomSkin").value<QWidget *>();
    QVERIFY(qobject_cast<Quad *>(divider));
    QCOMPARE(qobject_cast<Quad *>(divider)->color(), m_theme->COLOR_OVERVIEW_LIST_BORDER);
    QCOMPARE(qobject_cast<Quad *>(divider)->quadSize().height(), 2.0);
    QCOMPARE(picker.paddingLeft(), 24.0);

    Keyed<DefaultListItemRenderer> auto_(Theme::KEY_BOTTOM_BORDER_ITEM_RENDERER);
    auto_.setStyleName(Theme::RENDERER_AUTO_COMPLETE);
    auto_.ensureInitialized();
    auto_.setDown(true);
    // A pressed suggestion keeps its normal colour.
    QCOMPARE(rgbOf(auto_.currentSkin()), m_theme->COLOR_BUTTON_FIELD_BG);
    QCOMPARE(auto_.paddingLeft(), 32.0);

    // Without one of the row names, no divider.
    Keyed<DefaultListItemRenderer> none(Theme::KEY_BOTTOM_BORDER_ITEM_RENDERER);
    none.ensureInitialized();
    // An invalid value means the property was not set at all, which differs from a property that
    // holds a null widget.
    QVERIFY(!none.property("borderBottomSkin").isValid());

    // A lead list shows the configured list colour.
    Model::getInstance().colors =
        doc("<colors><COLOR_OVERVIEW_LIST_BG>#00FF00</COLOR_OVERVIEW_LIST_BG></colors>");
    // Applied before the list is created, because the list copies its background colour when it is
    // styled.
    m_theme->parseXMLColors();
    auto leads = styled<List>({Theme::LIST_LEADS});
    QCOMPARE(rgbOf(leads->backgroundSkin()), 0x00FF00u);
}

void TestTheme::rows_applicationRowsGetTheirMembers()
{
    Keyed<KitWidget> overview(Theme::KEY_OVERVIEW_RENDERER);
    overview.setStyleName(Theme::RENDERER_OVERVIEWLIST);
    overview.ensureInitialized();
    // The row's settings are read by property name, so these texts must match the names the theme
    // writes. A wrong name gives an empty value, not an error.
    QCOMPARE(rgbOf(overview.property("selectedBackgroundSkin").value<Skin>()),
             m_theme->COLOR_OVERVIEW_LIST_ITEM_BG_SELECTED);
    QCOMPARE(overview.property("line1FormatSelected").value<TextFormat>(),
             m_theme->listLargeBoldSelectedTextFormat);
    QCOMPARE(overview.property("dateFormat").value<TextFormat>(), m_theme->listSmallTextFormat);
    QCOMPARE(overview.property("padding").toReal(), 32.0);
    QCOMPARE(overview.property("gap").toReal(), 4.0);

    // A selected search result shows the header colour, not the lead list's selection colour.
    for (const auto &[key, name] :
         {std::pair{Theme::KEY_DB_SEARCH_RENDERER, Theme::RENDERER_SEARCH_3},
          std::pair{Theme::KEY_DB_SEARCH_RENDERER_4COL, Theme::RENDERER_SEARCH_4}}) {
        Keyed<KitWidget> row(key);
        row.setStyleName(name);
        row.ensureInitialized();
        QCOMPARE(rgbOf(row.property("selectedBackgroundSkin").value<Skin>()), m_theme->COLOR_HEADER_BG);
        // Search rows get no padding from the theme, unlike the overview row with its 32, so a
        // shared helper that sets both would be noticed here.
        QVERIFY(!row.property("padding").isValid());
    }

    // Content tiles are styled by class: a gap of 8 and nothing else.
    Keyed<KitWidget> tile(Theme::KEY_CONTENT_RENDERER);
    tile.ensureInitialized();
    // No style name is set, so the gap comes from the default styling for this key; the two checks
    // after it make sure nothing else comes along.
    QCOMPARE(tile.property("gap").toReal(), 8.0);
    QVERIFY(!tile.property("padding").isValid());
    QVERIFY(!tile.property("backgroundSkin").isValid());
}

void TestTheme::pickers_popUpManagerByDevice_data()
{
    QTest::addColumn<bool>("tabletSized");
    QTest::addColumn<bool>("tallPhone");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // A tablet-sized screen opens a plain picker in a callout and a searchable one in a centred
    // panel. Smaller screens use the bottom drawer for both.
    QTest::newRow("tablet picker") << true << false << "PickerList"
                                   << "CalloutPopUpContentManager";
    QTest::newRow("tablet search picker") << true << false << "PickerListSearch"
                                          << "CenteredPanelPopUpContentManager";
    QTest::newRow("phone picker") << false << false << "PickerList"
                                  << "BottomDrawerPopUpContentManager";
    QTest::newRow("phone search picker") << false << false << "PickerListSearch"
                                         << "BottomDrawerPopUpContentManager";
    // The portrait flag of the tall phone wins over the tablet size, which its 5.87 inches would
    // otherwise give it.
    QTest::newRow("tall phone of tablet size") << true << true << "PickerList"
                                               << "BottomDrawerPopUpContentManager";
}

void TestTheme::pickers_popUpManagerByDevice()
{
    QFETCH(bool, tabletSized);
    QFETCH(bool, tallPhone);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // Overrides the size the theme worked out from the screen, so that the rows can combine size
    // and phone flag freely. It must come before the picker is styled, since the choice is made
    // then.
    m_theme->setScreenIsTablet(tabletSized);
    Model::getInstance().isPhoneXPortrait = tallPhone;
    // A picker list, or a searchable one with its own lookup.
    Keyed<PickerList> picker(key);
    picker.ensureInitialized();
    // The manager has been chosen by now, so the flag can be put back before the checks; they look
    // at the finished picker.
    Model::getInstance().isPhoneXPortrait = false;
    PopUpContentManager *manager = picker.popUpContentManager();
    QVERIFY(manager);
    QCOMPARE(QString::fromLatin1(manager->metaObject()->className()), expected);
    // The picker is the QObject parent and deletes the manager along with itself.
    QCOMPARE(manager->parent(), &picker);
    // qobject_cast also accepts subclasses, so the second cast keeps a centred panel out of the
    // checks meant for the plain drawer.
    if (auto *drawer = qobject_cast<BottomDrawerPopUpContentManager *>(manager);
        drawer && !qobject_cast<CenteredPanelPopUpContentManager *>(manager)) {
        QCOMPARE(drawer->doneStyleName(), Theme::BUTTON_HEADER);
        // A tall phone in portrait keeps the drawer 40 units above the bottom edge.
        QCOMPARE(drawer->bottomInset(), tallPhone ? int(40 * Model::getInstance().SCALE) : 0);
    }
    // Only the searchable picker's list is inset on tablets.
    QVERIFY(picker.list());
    const bool inset = qobject_cast<CenteredPanelPopUpContentManager *>(manager);
    QCOMPARE(picker.list()->paddingTop(), inset ? 8.0 : 0.0);
    QCOMPARE(picker.list()->paddingLeft(), inset ? 8.0 : 0.0);
    if (inset)
        QCOMPARE(qobject_cast<CenteredPanelPopUpContentManager *>(manager)->panelWidth(), 1024);
    // Every picker has a manager of its own.
    Keyed<PickerList> second(key);
    second.ensureInitialized();
    // A shared manager would be deleted with the picker that owns it and leave the other picker
    // with a dangling pointer.
    QVERIFY(second.popUpContentManager() != manager);
}

void TestTheme::pickers_popUpListSizedOnTabletSizedScreens_data()
{
    QTest::addColumn<bool>("tabletSized");
    QTest::addColumn<bool>("tallPhone");
    QTest::addColumn<bool>("sized");
    QTest::newRow("tablet") << true << false << true;
    // Unlike the choice of manager, the list size follows the tablet size alone, so the tall phone
    // gets a sized list inside its bottom drawer.
    QTest::newRow("tall phone of tablet size") << true << true << true;
    QTest::newRow("phone") << false << false << false;
}

void TestTheme::pickers_popUpListSizedOnTabletSizedScreens()
{
    QFETCH(bool, tabletSized);
    QFETCH(bool, tallPhone);
    QFETCH(bool, sized);
    m_theme->setScreenIsTablet(tabletSized);
    Model::getInstance().isPhoneXPortrait = tallPhone;
    PickerList picker;
    picker.ensureInitialized();
    Model::getInstance().isPhoneXPortrait = false;
    List *list = picker.list();
    QVERIFY(list);
    QVERIFY(list->hasStyleName(PickerList::LIST_STYLE_NAME));
    QCOMPARE(list->itemRendererStyleName(), Theme::RENDERER_PICKER);
    if (sized) {
        // Minimum width and maximum height take the same value from the theme: the list is at
        // least that wide, and it scrolls instead of growing taller.
        QCOMPARE(list->minimumWidth(), m_theme->popUpFillSize());
        QCOMPARE(list->maxHeight(), m_theme->popUpFillSize());
    } else {
        QCOMPARE(list->minimumWidth(), 0);
        // QWIDGETSIZE_MAX is Qt's value for no limit, so on a phone-sized screen the theme leaves
        // the height untouched.
        QCOMPARE(list->maxHeight(), QWIDGETSIZE_MAX);
    }
}

void TestTheme::skins_nineSliceFromAtlasDrawnAtScale()
{
    m_theme->initialize(396, true);
    auto b = styled<Button>();
    const Texture t = b->defaultSkin().texture;
    QVERIFY(!t.isNull());
    // The grid is given in pixels of the texture and stays at 6, 6, 2, 2 although the theme runs
    // at scale 1.5. The scale is carried separately and applied when drawing; multiplying the grid
    // as well would cut the image in the wrong places.
    QCOMPARE(t.grid, QRect(6, 6, 2, 2));
    QCOMPARE(t.scale, 1.5);
    auto date = styled<Button>({Theme::BUTTON_DATE});
    QCOMPARE(date->defaultSkin().texture.grid, QRect(10, 10, 12, 12));
    // Sizes of the control are scaled by the theme itself: 12 * 1.5 = 18.
    QCOMPARE(b->paddingLeft(), 18.0);
}

// Supplies main() with an application object, which the widgets need before the first of them is
// created. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
