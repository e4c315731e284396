/*
 * Checks the data built into the application: the localisation document, the texture atlas with
 * its index, PNG and ready pixels, and the UI font. The first slot sets up the resources and loads
 * index, image and document once into members that the later tests only read, so a failure there
 * keeps the other tests from running. The name tables feed data-driven tests with one row per
 * name, so a missing text or texture is reported under its own name. The remaining atlas tests
 * hold the index rectangles against each other and against the pixels, and feed the pixel reader
 * both the embedded file and broken ones.
 */
#include "kit/TextureAtlas.h"
#include "platform/EmbeddedResources.h"
#include "utils/XmlUtil.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRawFont>
#include <QRegularExpression>
#include <QResource>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QXmlStreamReader>

#include <map>

namespace {

// The exact set each key has to cover: a text in a language outside this list fails just as a
// missing one does, so a new translation means extending this list and the document together.
const QStringList LANGUAGES = {QStringLiteral("de-DE"), QStringLiteral("en-GB"), QStringLiteral("fr-FR"),
                               QStringLiteral("ru-RU")};

// Every localisation key the screens and controllers look up.
const char *const KEYS[] = {
    "actions",
    "apply",
    "back",
    "browse",
    "cancel",
    "capture",
    "choose",
    "close",
    "configLoad",
    "configSuccessHeadline",
    "configSuccessSubline",
    "connectionError",
    "contentConnectionError",
    "contents",
    "contentsLoading",
    "created",
    "customer",
    "customerModeButton",
    "dbProcessing",
    "dbSearchMaxResults",
    "dbSearchNoCriteria",
    "dbSearchNoResults",
    "dbSearchResults",
    "dbSearchStart",
    "dberrornotables",
    "dbload",
    "delet",
    "deleteAll",
    "deleteContactData",
    "deleteImage",
    "deleteLeadWarning",
    "deleteLeadWarningDeleteDataButton",
    "deleteLeadWarningHeadline",
    "deleteLeadWarningKeepDataButton",
    "deleteLeadWarningSubline",
    "deleteWarning",
    "disasterMessage",
    "done",
    "edit",
    "editor",
    "error",
    "finish",
    "general",
    "home",
    "id",
    "inactivityWarningHeadline",
    "inactivityWarningKeepDataButton",
    "inactivityWarningSubline",
    "language",
    "languages",
    "lastUpdated",
    "later",
    "leadStatus",
    "leads",
    "login",
    "logoutDelete",
    "minute",
    "minutes",
    "name",
    "newLead",
    "newLeadText",
    "news",
    "next",
    "no",
    "noEditWarning",
    "noLeadWarning1",
    "noLeadWarning2",
    "ocr",
    "ocrImageComplete",
    "ocrImageUpload",
    "ocrLang",
    "of",
    "ok",
    "options",
    "other",
    "overview",
    "page",
    "password",
    "pleaseChoose",
    "pleaseWait",
    "prev",
    "qrApiRequest",
    "save",
    "search",
    "second",
    "seconds",
    "select",
    "selectObjects",
    "sendLogButton",
    "sendLogPopupHeadline",
    "sendLogPopupHeadlineDone",
    "sendLogPopupSublineDone",
    "settings",
    "sketch",
    "status",
    "statusIncomplete",
    "statusIncompleteHL",
    "statusIncompleteText",
    "statusValidated",
    "statusValidatedText",
    "statusVerified",
    "template",
    "templates",
    "testModeWarning",
    "tosketch",
    "update",
    "upload",
    "uploadCustomer",
    "uploadLeadText",
    "uploadTextCustomer",
    "uploadWarning",
    "uploadall",
    "uploading",
    "uploadingFiles",
    "uploadingImages",
    "user",
    "validationError01",
    "validationError02",
    "validationError03",
    "warning",
    "yes",
};

// Every texture the screens and the theme draw by name.
const char *const TEXTURES[] = {
    "button-bg-white",
    "button_picker_icon",
    "callout-arrow-bottom-skin",
    "callout-arrow-left-skin",
    "callout-arrow-right-skin",
    "callout-arrow-top-skin",
    "check-checked",
    "cover_fallback",
    "icon_arrow_left_64",
    "icon_arrow_right_64",
    "icon_cal_64",
    "icon_cam_128",
    "icon_cam_64",
    "icon_close_64",
    "icon_delete_64",
    "icon_edit_64",
    "icon_folder_64",
    "icon_fromcloud_64",
    "icon_home_64",
    "icon_info_64",
    "icon_lead_64",
    "icon_leads_64",
    "icon_note_128",
    "icon_note_64",
    "icon_options_64",
    "icon_plus_128",
    "icon_plus_64",
    "icon_prefs_64",
    "icon_search_64",
    "icon_upload_128",
    "icon_upload_64",
    "icon_validated_128",
    "icon_warning_128",
    "input-bg-white",
    "ios-checked",
    "loading-ani",
    "logo01",
    "musterkarte",
    "play-pause-toggle-button-pause-up-icon",
    "play-pause-toggle-button-play-up-icon",
    "radio-default",
    "radio-selected",
    "shade",
    "spinner-list-background-skin",
    "spinner-list-selection-overlay-skin",
    "tab_cat_selected",
    "tab_left",
    "tab_right",
};

// One entry of the atlas index. Absent slices are -1 and not 0, since 0 would be a possible
// offset.
struct SubTexture
{
    // In pixels of the whole atlas image, whereas grid counts from the texture's own top left
    // corner: (6, 6, 2, 2) is a 2 x 2 centre inside the texture, wherever that lies in the atlas.
    QRect rect;
    QRect grid;          // null without a nine-slice grid
    int sliceStart = -1; // -1 without a three-slice
    int sliceLength = -1;
};

// What readAtlasIndex gathers, including what went wrong. An empty error means the index was read
// to its end; duplicates is needed because the map keeps one entry per name and would hide a
// second.
struct Atlas
{
    QString imagePath;
    QSize declaredSize;
    // Ordered by name, so the loops over it report the same first failure on every run.
    std::map<QString, SubTexture> textures;
    QStringList duplicates;
    QString error;
};

// Reads an attribute as a decimal integer. A missing attribute, empty text and text such as "12px"
// all make toInt fail and give the fallback, so a texture without threeSliceStart ends up with -1.
int intAttribute(const QXmlStreamAttributes &attributes, const char *name, int fallback = -1)
{
    const QString value = attributes.value(QLatin1String(name)).toString();
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : fallback;
}

// Reads the index in one forward pass, the root's attributes first and then one child element per
// texture. Problems come back in error because QVERIFY returns without a value and cannot be used
// here; initTestCase does the checking.
Atlas readAtlasIndex()
{
    Atlas atlas;
    QFile file(QString::fromLatin1(ATLAS_INDEX_PATH));
    if (!file.open(QIODevice::ReadOnly)) {
        atlas.error = file.errorString();
        return atlas;
    }
    QXmlStreamReader xml(&file);
    // Covers both a document that does not parse and one with another root. In the second case
    // errorString is empty, so the fixed text is what keeps error from looking like success.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("TextureAtlas")) {
        atlas.error = QStringLiteral("no TextureAtlas root: ") + xml.errorString();
        return atlas;
    }
    const QXmlStreamAttributes root = xml.attributes();
    // The root's attributes have to be taken before the loop, as the reader's attributes belong to
    // the current element only.
    atlas.imagePath = root.value(QLatin1String("imagePath")).toString();
    atlas.declaredSize = QSize(intAttribute(root, "width"), intAttribute(root, "height"));
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        const QString name = a.value(QLatin1String("name")).toString();
        SubTexture texture;
        texture.rect = QRect(intAttribute(a, "x"), intAttribute(a, "y"), intAttribute(a, "width"),
                             intAttribute(a, "height"));
        // gridX alone decides whether there is a grid. If one of the other three is missing it
        // becomes -1, so the entry is compared as a wrong grid and not as an absent one.
        if (a.hasAttribute(QLatin1String("gridX")))
            texture.grid = QRect(intAttribute(a, "gridX"), intAttribute(a, "gridY"),
                                 intAttribute(a, "gridWidth"), intAttribute(a, "gridHeight"));
        texture.sliceStart = intAttribute(a, "threeSliceStart");
        texture.sliceLength = intAttribute(a, "threeSliceLength");
        // emplace leaves an existing entry as it is and reports false, so the first of two equal
        // names stays and the name is noted.
        if (!atlas.textures.emplace(name, texture).second)
            atlas.duplicates << name;
        // readNextStartElement returns false at an end tag, so without this the loop would stop at
        // the end of the first texture.
        xml.skipCurrentElement();
    }
    // The loop ends at the root's end tag and on a syntax error alike; only hasError tells the two
    // apart.
    if (xml.hasError())
        atlas.error = xml.errorString();
    return atlas;
}

} // namespace

// Qt Test runs initTestCase once before the tests and pairs each test with the slot of the same
// name ending in _data, calling it once per row. A failed check leaves the current row only; the
// rows after it still run.
class TestResources : public QObject
{
    Q_OBJECT

private:
    Atlas m_atlas;
    QImage m_atlasImage;
    XmlElement m_localization;

private slots:
    void initTestCase()
    {
        // Standard paths asked for from here on lie in test locations, apart from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        initEmbeddedResources();
        m_atlas = readAtlasIndex();
        QVERIFY2(m_atlas.error.isEmpty(), qPrintable(m_atlas.error));
        QVERIFY2(m_atlas.duplicates.isEmpty(), qPrintable(m_atlas.duplicates.join(u',')));
        QVERIFY(m_atlasImage.load(QString::fromLatin1(ATLAS_IMAGE_PATH)));
        // Plain alpha lets the pixel test compare colour bits directly: half transparent white
        // reads 0x80FFFFFF here, where a premultiplied image would hold 0x80808080.
        m_atlasImage = m_atlasImage.convertToFormat(QImage::Format_ARGB32);

        QFile file(QString::fromLatin1(DEFAULT_LOCALIZATION_PATH));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        m_localization = XmlElement::parse(file.readAll(), &error);
        QVERIFY2(!m_localization.isNull(), qPrintable(error));
        QCOMPARE(Xml::qs(m_localization.node().name()), QStringLiteral("localization"));
    }

    void localization_keyMissingOrEmptyInALanguage_data()
    {
        QTest::addColumn<QString>("key");
        for (const char *key : KEYS)
            QTest::newRow(key) << QString::fromLatin1(key);
    }

    void localization_keyMissingOrEmptyInALanguage()
    {
        QFETCH(QString, key);
        // The key goes unquoted into the XPath expression, so every entry of KEYS has to be a
        // valid element name.
        const std::string name = Xml::u8(key);
        // The lookup takes the key element anywhere in the document, so it must be there once.
        const pugi::xpath_node_set found = m_localization.node().select_nodes(("//" + name).c_str());
        // For "home" the search is //home: 0 hits mean a missing key, 2 or more an ambiguous one.
        QCOMPARE(found.size(), size_t(1));
        const pugi::xml_node element = found.first().node();

        // Collects the languages met, so the loop catches foreign and repeated ones and the check
        // after it finds those that never came up.
        QStringList seen;
        for (pugi::xml_node res : element.children("res")) {
            const QString lang = Xml::attr(res, "lang");
            QVERIFY2(LANGUAGES.contains(lang), qPrintable(QStringLiteral("unexpected language ") + lang));
            QVERIFY2(!seen.contains(lang), qPrintable(QStringLiteral("two texts for ") + lang));
            seen << lang;
            QVERIFY2(!Xml::text(res).isEmpty(), qPrintable(QStringLiteral("empty text for ") + lang));
        }
        for (const QString &lang : LANGUAGES)
            QVERIFY2(seen.contains(lang), qPrintable(QStringLiteral("no text for ") + lang));
    }

    // Pairs a key with its exact en-GB text. The wording does not follow the key: "editor" must
    // read "Lead".
    void localization_fixedEnglishTextsChanged_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        QTest::newRow("home") << "home"
                              << "Home";
        QTest::newRow("editor") << "editor"
                                << "Lead";
        QTest::newRow("overview") << "overview"
                                  << "Overview";
        QTest::newRow("settings") << "settings"
                                  << "Settings";
        QTest::newRow("newLead") << "newLead"
                                 << "New Lead";
    }

    void localization_fixedEnglishTextsChanged()
    {
        QFETCH(QString, key);
        QFETCH(QString, english);
        // Looks at direct children of the root only. pugixml allows calls on a null node, so a
        // missing key passes through the chain as a null res.
        const pugi::xml_node res =
            m_localization.node().child(Xml::u8(key).c_str()).find_child_by_attribute("res", "lang", "en-GB");
        QCOMPARE(Xml::text(res), english);
    }

    // A character the UI font lacks would show as a box on screen.
    void localization_characterMissingFromUiFont()
    {
        QFont font(uiFontFamily());
        font.setPixelSize(32);
        // QRawFont stands for one physical font without the fallbacks text layout would use, so a
        // gap shows even where another installed font could fill it.
        const QRawFont raw = QRawFont::fromFont(font);
        QVERIFY(raw.isValid());
        QString missing;
        for (pugi::xml_node key : m_localization.node().children()) {
            for (pugi::xml_node res : key.children("res")) {
                for (const QChar c : Xml::text(res)) {
                    // White space needs no glyph. Each missing character is gathered once, so a
                    // single run lists them all.
                    if (!c.isSpace() && !raw.supportsCharacter(c) && !missing.contains(c))
                        missing += c;
                }
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the font: ") + missing));
    }

    void atlas_textureMissingOrNotAtDesignSize_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : TEXTURES)
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void atlas_textureMissingOrNotAtDesignSize()
    {
        QFETCH(QString, name);
        const auto it = m_atlas.textures.find(name);
        QVERIFY2(it != m_atlas.textures.end(), "not in the index");
        const QRect rect = it->second.rect;
        // A width or height missing in the index was read as -1, which makes the rectangle empty.
        QVERIFY(!rect.isEmpty());
        // A trailing number is the design size: icon_cam_128 is 128 x 128.
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("_(\\d+)$")).match(name);
        // Only digits after an underscore at the very end count: icon_home_64 must be 64 x 64,
        // while logo01 does not match and may have any size that is not empty.
        if (size.hasMatch()) {
            const int side = size.captured(1).toInt();
            QCOMPARE(rect.size(), QSize(side, side));
        }
    }

    void atlas_texturesOutsideImageOrOverlapping()
    {
        QCOMPARE(m_atlas.imagePath, QStringLiteral("atlas.png"));
        QCOMPARE(m_atlas.declaredSize, m_atlasImage.size());
        // In an image 100 px wide the bounds run from column 0 to 99, and shrunk for the padding
        // from 2 to 97.
        const QRect bounds = m_atlasImage.rect();
        for (const auto &[name, texture] : m_atlas.textures) {
            QVERIFY2(bounds.contains(texture.rect), qPrintable(name));
            // At least 2 px of padding to the image border.
            QVERIFY2(bounds.adjusted(2, 2, -2, -2).contains(texture.rect), qPrintable(name));
        }
        // b starts behind a, so each pair is compared once and no texture with itself.
        for (auto a = m_atlas.textures.begin(); a != m_atlas.textures.end(); ++a) {
            // Grown by 1 px on each side, textures 2 px apart still do not meet.
            const QRect grown = a->second.rect.adjusted(-1, -1, 1, 1);
            // Columns 0 to 9 and 12 to 21 grow to -1 to 10 and 11 to 22 and stay apart; a second
            // texture starting at 11 would grow to 10 and share that column.
            for (auto b = std::next(a); b != m_atlas.textures.end(); ++b)
                QVERIFY2(!grown.intersects(b->second.rect.adjusted(-1, -1, 1, 1)),
                         qPrintable(a->first + QStringLiteral(" / ") + b->first));
        }
    }

    // Tinting multiplies white, so any other colour would show through; pixels outside the
    // textures would bleed into neighbours when a texture is scaled.
    void atlas_pixelsNotWhiteOnTransparent()
    {
        // One bit per pixel notes what the textures cover, for the pass over the whole image
        // below. The rectangles are taken to lie inside the image, which the test before this one
        // checks.
        QImage covered(m_atlasImage.size(), QImage::Format_Mono);
        covered.fill(0);
        for (const auto &[name, texture] : m_atlas.textures) {
            bool opaque = false;
            // bottom() and right() of a QRect are the last pixels inside it, hence <= in both
            // loops.
            for (int y = texture.rect.top(); y <= texture.rect.bottom(); ++y) {
                for (int x = texture.rect.left(); x <= texture.rect.right(); ++x) {
                    covered.setPixel(x, y, 1);
                    const QRgb pixel = m_atlasImage.pixel(x, y);
                    if (qAlpha(pixel) == 0)
                        continue;
                    // The mask drops the alpha byte: 0x80FFFFFF passes as half transparent white,
                    // 0xFFFEFFFF fails.
                    if ((pixel & 0xFFFFFF) != 0xFFFFFF)
                        QFAIL(qPrintable(
                            QStringLiteral("%1: coloured pixel at %2,%3").arg(name).arg(x).arg(y)));
                    // Only full alpha counts, so a texture that is faint throughout fails as well
                    // as an empty one.
                    opaque = opaque || qAlpha(pixel) == 255;
                }
            }
            QVERIFY2(opaque, qPrintable(name + QStringLiteral(": no opaque pixel")));
        }
        // Needs the finished cover map, since a visible pixel is wrong only if no texture claims
        // it.
        for (int y = 0; y < m_atlasImage.height(); ++y) {
            for (int x = 0; x < m_atlasImage.width(); ++x) {
                if (!covered.pixelIndex(x, y) && qAlpha(m_atlasImage.pixel(x, y)) != 0)
                    QFAIL(qPrintable(
                        QStringLiteral("visible pixel outside every texture at %1,%2").arg(x).arg(y)));
            }
        }
    }

    // The start-up reads the ready pixels in place of the PNG: they must be the PNG's pixels, and stored
    // uncompressed so they are used where they lie.
    void atlas_readyPixelsDifferFromThePngOrAreCompressed()
    {
        const QResource resource(QString::fromLatin1(ATLAS_PIXELS_PATH));
        QVERIFY(resource.isValid());
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
        QString error;
        const QImage pixels = TextureAtlas::readPixels(QString::fromLatin1(ATLAS_PIXELS_PATH), &error);
        QVERIFY2(!pixels.isNull(), qPrintable(error));
        // Equal addresses prove that the image uses the resource's memory and holds no copy. The
        // 16 bytes skipped are the header: four of magic and three 32-bit values.
        QCOMPARE(pixels.constBits(), resource.data() + 16);
        // QImage equality covers the format too, so the PNG's plain pixels are converted first.
        QCOMPARE(pixels, m_atlasImage.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void atlas_pixelFileCutShortOrForeign_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Builds the 16-byte header of a 2 x 2 image, each number with its lowest byte first, so 2
        // becomes 02 00 00 00. Its two rows of two 4-byte pixels need 16 more bytes.
        QByteArray header("BWAT");
        for (quint32 v : {2u, 2u, 8u})
            for (int i = 0; i < 4; ++i)
                header += char((v >> (8 * i)) & 0xFF);
        // 12 of the 16 pixel bytes: one row and a half.
        QTest::newRow("rows cut short") << header + QByteArray(12, '\xff');
        // As long as a complete file, so the magic is the only thing that can give it away.
        QTest::newRow("other magic") << QByteArray("PNG!") + header.mid(4) + QByteArray(16, '\xff');
        QTest::newRow("header only, half") << header.left(10);
        QTest::newRow("empty") << QByteArray();
    }
    void atlas_pixelFileCutShortOrForeign()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(bytes);
        // Closing writes the bytes out before readPixels opens the file by name; the file itself
        // stays until the object goes out of scope.
        file.close();
        QString error;
        QVERIFY(TextureAtlas::readPixels(file.fileName(), &error).isNull());
        QVERIFY(!error.isEmpty());
        // The whole file is accepted once it holds every row.
        if (bytes.startsWith("BWAT") && bytes.size() >= 16) {
            // Only "rows cut short" gets here, as the other rows lack the magic or the full
            // header. The same header followed by all 16 bytes must load, which shows that the
            // missing bytes caused the failure.
            QTemporaryFile whole;
            QVERIFY(whole.open());
            whole.write(bytes.left(16) + QByteArray(16, '\x7f'));
            whole.close();
            const QImage image = TextureAtlas::readPixels(whole.fileName(), &error);
            QCOMPARE(image.size(), QSize(2, 2));
            // All four bytes are equal, so the expected value does not depend on the byte order.
            QCOMPARE(image.pixel(1, 1), 0x7f7f7f7fu);
        }
    }

    void atlas_sliceGridMissingOrWrong_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("grid");
        QTest::newRow("button-bg-white") << "button-bg-white" << QRect(6, 6, 2, 2);
        QTest::newRow("input-bg-white") << "input-bg-white" << QRect(10, 10, 12, 12);
        QTest::newRow("shade") << "shade" << QRect(10, 10, 12, 12);
    }

    void atlas_sliceGridMissingOrWrong()
    {
        QFETCH(QString, name);
        QFETCH(QRect, grid);
        // at() throws for a name the index lacks; the names used here are in TEXTURES too, where
        // that case gets a plain message.
        const SubTexture &texture = m_atlas.textures.at(name);
        QCOMPARE(texture.grid, grid);
        // Corners of equal size on both sides keep the rounded shape symmetric when stretched.
        QCOMPARE(texture.rect.width() - grid.right() - 1, grid.left());
        // For shade the grid ends at row 10 + 12 - 1 = 21, so only a height of 32 fits: 32 - 21 -
        // 1 = 10, the same as the top.
        QCOMPARE(texture.rect.height() - grid.bottom() - 1, grid.top());
    }

    void atlas_tabThreeSliceMissingOrWrong_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tab_cat_selected") << "tab_cat_selected";
        QTest::newRow("tab_left") << "tab_left";
        QTest::newRow("tab_right") << "tab_right";
    }

    void atlas_tabThreeSliceMissingOrWrong()
    {
        QFETCH(QString, name);
        const SubTexture &texture = m_atlas.textures.at(name);
        // The left cap takes columns 0 to 33 and the middle 34 to 93, so a tab has to be at least
        // 95 wide to keep a right cap.
        QCOMPARE(texture.sliceStart, 34);
        QCOMPARE(texture.sliceLength, 60);
        QVERIFY2(texture.rect.width() > 34 + 60, "no room for the right cap");
    }

    void fonts_notLoadedIntoFontDatabase()
    {
        const QString family = uiFontFamily();
        QVERIFY(!family.isEmpty());
        QVERIFY(family.contains(QStringLiteral("Source Sans")));
        QVERIFY(QFontDatabase::families().contains(family));
        const QStringList styles = QFontDatabase::styles(family);
        QVERIFY2(styles.contains(QStringLiteral("Regular")), qPrintable(styles.join(u',')));
        QVERIFY2(styles.contains(QStringLiteral("Bold")), qPrintable(styles.join(u',')));

        QFont bold(family);
        bold.setBold(true);
        // QFontInfo tells which font was really chosen, not which was asked for, so a replaced
        // family or a missing bold shows here.
        QCOMPARE(QFontInfo(bold).family(), family);
        QVERIFY(QFontInfo(bold).bold());

        // A second call loads nothing twice and keeps the family.
        initEmbeddedResources();
        QCOMPARE(uiFontFamily(), family);
    }

    void fonts_linkRendererFaceNotResolvedToUiFont()
    {
        QCOMPARE(linkFontFamily(), uiFontFamily());
        QCOMPARE(QFontInfo(QFont(QStringLiteral("SourceSansPro"))).family(), uiFontFamily());
        // An installed Helvetica could be picked itself, and the comparison below would then say
        // nothing about the replacement. The checks above have run by now in either case.
        if (QFontDatabase::hasFamily(QStringLiteral("Helvetica")))
            QSKIP("this system has a font named Helvetica of its own");
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Helvetica"))).family(), uiFontFamily());
    }
};

// Creates the application object the font classes need. The include after it is required because a
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
