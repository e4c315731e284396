#include "Model.h"
#include "Theme.h"
#include "kit/StyleRegistry.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <memory>

// The model's definitions belong to the application core; until they are linked into the library these
// stand-ins keep the suite linkable (a definition in the library takes precedence).
__attribute__((weak)) Model::Model() {}
__attribute__((weak)) Model &Model::getInstance()
{
    static Model m;
    return m;
}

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

quint32 colorByName(const Theme &t, const QString &name)
{
    for (const auto &c : Theme::colorTable())
        if (name == QLatin1String(c.name))
            return t.*c.member;
    qFatal("no colour %s", qPrintable(name));
}

XmlElement doc(const char *xml) { return XmlElement::parse(QByteArray(xml)); }
} // namespace

class TestTheme : public QObject
{
    Q_OBJECT
private slots:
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
    void initialize_formatsCarryDefaultsBeforeStoredColours();

    void registry_labelNamesInRegistrationOrder();
    void registry_buttonContentIsNotRegistered();
    void registry_namesCompareExactly();

private:
    std::unique_ptr<Theme> m_theme;
};

void TestTheme::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

void TestTheme::init()
{
    Model::getInstance().colors = XmlElement();
    m_theme = std::make_unique<Theme>(true);
    m_theme->initialize(264, true);
}

void TestTheme::cleanup() { m_theme.reset(); }

void TestTheme::colorTable_holdsEveryColourWithItsDefault()
{
    const auto &table = Theme::colorTable();
    QCOMPARE(table.size(), kDefaults.size());
    for (int i = 0; i < table.size(); ++i) {
        QCOMPARE(QString::fromLatin1(table[i].name), kDefaults[i].first);
        QCOMPARE(table[i].defaultValue, kDefaults[i].second);
        // The member itself holds the default after initialisation.
        QCOMPARE(m_theme.get()->*table[i].member, kDefaults[i].second);
    }
    // No two entries share a member.
    QSet<quint32 Theme::*> members;
    for (const auto &c : table)
        members.insert(c.member);
    QCOMPARE(members.size(), table.size());
}

void TestTheme::writeDefaultColors_undoesAppliedDocuments()
{
    QString xml = "<colors>";
    for (const auto &d : kDefaults)
        xml += "<" + d.first + ">#123456</" + d.first + ">";
    xml += "</colors>";
    Model::getInstance().colors = XmlElement::parse(xml);
    m_theme->parseXMLColors();
    for (const auto &d : kDefaults)
        QCOMPARE(colorByName(*m_theme, d.first), quint32(0x123456));
    QCOMPARE(m_theme->headerTextFormat.color, quint32(0x123456));

    m_theme->writeDefaultColors();
    for (const auto &d : kDefaults)
        QCOMPARE(colorByName(*m_theme, d.first), d.second);
    QCOMPARE(m_theme->headerTextFormat.color, quint32(0x034266));
}

void TestTheme::parseXMLColors_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<quint32>("headerBg");

    QTest::newRow("one colour") << "<colors><COLOR_HEADER_BG>#FF0000</COLOR_HEADER_BG></colors>" << quint32(0xFF0000);
    QTest::newRow("lower case digits") << "<colors><COLOR_HEADER_BG>#ff00aa</COLOR_HEADER_BG></colors>"
                                       << quint32(0xFF00AA);
    QTest::newRow("blanks around the text") << "<colors><COLOR_HEADER_BG>  #00FF00 \n</COLOR_HEADER_BG></colors>"
                                            << quint32(0x00FF00);
    QTest::newRow("empty element keeps colour") << "<colors><COLOR_HEADER_BG></COLOR_HEADER_BG></colors>"
                                                << quint32(0xEFF0F3);
    QTest::newRow("self-closed element keeps colour") << "<colors><COLOR_HEADER_BG/></colors>" << quint32(0xEFF0F3);
    QTest::newRow("unreadable colour is black") << "<colors><COLOR_HEADER_BG>#GG0000</COLOR_HEADER_BG></colors>"
                                                << quint32(0);
    QTest::newRow("duplicate element is black")
        << "<colors><COLOR_HEADER_BG>#FF0000</COLOR_HEADER_BG><COLOR_HEADER_BG>#00FF00</COLOR_HEADER_BG></colors>"
        << quint32(0);
    QTest::newRow("unknown and lower-case names ignored")
        << "<colors><color_header_bg>#FF0000</color_header_bg><COLOR_FOO>#00FF00</COLOR_FOO></colors>"
        << quint32(0xEFF0F3);
    QTest::newRow("empty document") << "<colors/>" << quint32(0xEFF0F3);
    QTest::newRow("32-bit value kept") << "<colors><COLOR_HEADER_BG>#80FF0000</COLOR_HEADER_BG></colors>"
                                       << quint32(0x80FF0000u);
}

void TestTheme::parseXMLColors()
{
    QFETCH(QString, xml);
    QFETCH(quint32, headerBg);
    Model::getInstance().colors = XmlElement::parse(xml);
    QVERIFY(!Model::getInstance().colors.isNull());
    m_theme->parseXMLColors();
    QCOMPARE(m_theme->COLOR_HEADER_BG, headerBg);
    for (const auto &d : kDefaults)
        if (d.first != QLatin1String("COLOR_HEADER_BG"))
            QCOMPARE(colorByName(*m_theme, d.first), d.second);
}

void TestTheme::parseXMLColors_withoutDocumentChangesNothingButRebuildsFormats_data()
{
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
    QCOMPARE(m_theme->headerTextFormat.color, quint32(0x034266));
    m_theme->parseXMLColors();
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
    QCOMPARE(m_theme->COLOR_HEADER_BG, quint32(0xFF0000));
    QCOMPARE(m_theme->COLOR_HEADER_TEXT, quint32(0x00FF00));
    QCOMPARE(m_theme->headerTextFormat.color, quint32(0x00FF00));
    QCOMPARE(m_theme->buttonHeaderTextFormat.color, quint32(0x00FF00));

    // The next start: a new theme holds the defaults until the stored document is applied.
    Theme next(true);
    next.initialize(264, true);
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

    QTest::newRow("reference tablet") << 264.0 << true << 1.0 << 64 << 48;
    QTest::newRow("tablet at 1.5") << 396.0 << true << 1.5 << 96 << 72;
    QTest::newRow("tablet at 1.17 is cut, not rounded") << 264.0 * 1.17 << true << 1.17 << 74 << 56;
    QTest::newRow("tablet at 0.75") << 198.0 << true << 0.75 << 48 << 36;
    QTest::newRow("reference phone") << 326.0 << false << 1.0 << 64 << 48;
    QTest::newRow("tall phone at 458 dpi") << 458.0 << false << 458.0 / 326.0 << 89 << 67;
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
    theme.initialize(dpi, tablet);
    const Model &m = Model::getInstance();
    QVERIFY(qFuzzyCompare(theme.scale(), scale));
    QVERIFY(qFuzzyCompare(m.SCALE, scale));
    QCOMPARE(m.GRID_UNIT, gridUnit);
    QCOMPARE(m.ICON_SIZE_HEADER, iconSizeHeader);
    // Text sizes follow the scale without being cut.
    QVERIFY(qFuzzyCompare(theme.editorTextFormat.size, 28.0 * scale));
    QVERIFY(qFuzzyCompare(theme.popupNumberTextFormat.size, 72.0 * scale));
}

void TestTheme::initialize_withoutDensityScalingUsesScaleOne()
{
    Theme theme(false);
    theme.initialize(458, false);
    QCOMPARE(theme.scale(), 1.0);
    QCOMPARE(Model::getInstance().GRID_UNIT, 64);
    QCOMPARE(theme.headerTextFormat.size, 36.0);
}

void TestTheme::initialize_formatsCarryDefaultsBeforeStoredColours()
{
    Model::getInstance().colors = doc("<colors><COLOR_HEADER_TEXT>#FF0000</COLOR_HEADER_TEXT></colors>");
    Theme theme(true);
    theme.initialize(264, true);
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
    QVERIFY(e);
    QStringList names;
    for (const auto &p : e->named)
        names << p.first;
    const QStringList expected = {
        "label-debug", "label-field-label", "label-field-label-mandatory", "label-popup-headline",
        "label-popup-text", "label-popup-num", "label-editor-header", "label-editor-header-subline",
        "label-appname", "field-label-value", "field-label-value-bold", "field-label-value-small",
        "field-label-name", "label-product-headline", "label-product-subline", "label-product-text",
        "label-teaser-headline", "label-teaser-text", "lead-text-field", "lead-text-field-default",
        "label-pref-text", "label-pref-small-text", "label-pref-hl", "LABEL_CONTENT_HL",
        "LABEL_CONTENT_HL_CENTER", "LABEL_CONTENT_D", "LABEL_CONTENT_D_CENTER", "label-renderer-search-3",
        "label-renderer-search-3-header"};
    QCOMPARE(names, expected);
    QVERIFY(!e->defaultStyler);
}

void TestTheme::registry_buttonContentIsNotRegistered()
{
    StyleRegistry &r = m_theme->registry();
    QCOMPARE(Theme::BUTTON_CONTENT, QStringLiteral("button-content"));
    QVERIFY(!r.hasName("Button", Theme::BUTTON_CONTENT));
    QVERIFY(r.hasDefault("Button"));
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
    QVERIFY(!r.hasDefault("ToggleButton"));
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
