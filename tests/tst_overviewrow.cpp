/*
 * Checks how a lead appears as a row of the overview list and how a captioned field value is
 * shown, using real widgets on one shared stage. initTestCase builds what the tests lean on: an
 * isolated home, the embedded resources, the Model singleton, the theme and the stage. Most row
 * tests put records into a ListCollection, bind it to a List through setUpList and read back the
 * OverviewRenderer that the list created; others drive a renderer or a FieldLabel directly. The
 * collection is declared before its list in each test, so the list is destroyed first.
 */
#include "Model.h"
#include "Theme.h"
#include "components/FieldLabel.h"
#include "components/renderer/OverviewRenderer.h"
#include "kit/ImageLoader.h"
#include "kit/Label.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/PopUpManager.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "support/TestEnv.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {
// Builds a record whose name and date follow from the id: id "4" gives the name "Lead 4" and the
// date "27/12/2026 4:00", texts that the tests expect literally. Fields that are not set here keep
// the defaults of LeadReference.
LeadReference lead(const QString &id, const QString &status, const QString &line1 = QString(),
                   const QString &line2 = QString(), const QString &preview = QString())
{
    LeadReference r;
    r.id = id;
    r.name = QStringLiteral("Lead ") + id;
    r.createdShort = QStringLiteral("27/12/2026 %1:00").arg(id);
    r.status = status;
    // An omitted argument arrives as a null QString and is turned into an empty, non-null one, so
    // the records never carry null texts in these three fields.
    r.overviewLine1 = line1.isNull() ? QStringLiteral("") : line1;
    r.overviewLine2 = line2.isNull() ? QStringLiteral("") : line2;
    r.previewURL = preview.isNull() ? QStringLiteral("") : preview;
    return r;
}
} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot ending in _data supplies
// the rows for the slot of the same name without that ending. The theme, the stage and the Model
// settings are built once and shared, so a test that changes them affects the ones after it.
class TestOverviewRow : public QObject
{
    Q_OBJECT
private slots:
    // Isolation comes first, before this function touches the Model singleton. A failed check in
    // here makes Qt Test skip the test functions, so they can rely on the whole setup being in
    // place.
    void initTestCase()
    {
        m_home = TestEnv::isolate();
        initEmbeddedResources();
        Model &model = Model::getInstance();
        model.init();
        model.initFolders();
        // The picture tests save files into this folder, and QImage::save does not create a
        // missing directory.
        QVERIFY(QDir(model.imageDirectory).exists());
        // Stage size, density and the tablet flag are fixed by hand, so that the run does not
        // depend on the screen of the machine it runs on.
        Runtime::getInstance().setStageSize(QSize(2048, 1536));
        Runtime::getInstance().setScreenDpi(396);
        model.isPhone = false;
        m_theme = std::make_unique<Theme>(true);
        // The model is given only the address. Ownership stays with m_theme, which is why
        // cleanupTestCase clears this pointer before it destroys the theme.
        model.theme = m_theme.get();
        // With this localization a key reads as itself in brackets, such as "[statusVerified]".
        // The expectations can therefore name the key that was looked up, independent of any
        // translation.
        model.local =
            TestEnv::keyLocalization({QStringLiteral("statusIncomplete"), QStringLiteral("statusValidated"),
                                      QStringLiteral("statusVerified")});
        m_stage = std::make_unique<QWidget>();
        // Larger than the 900 x 1200 that setUpList gives each list, so the list lies fully inside
        // the stage.
        m_stage->resize(1000, 1400);
        m_stage->show();
        PopUpManager::setRoot(m_stage.get());
    }

    void cleanupTestCase()
    {
        // The singleton outlives this object, so it must let go of the theme before the theme is
        // destroyed.
        Model::getInstance().theme = nullptr;
        m_theme.reset();
        m_stage.reset();
    }

    // The row's texts for each status: the lines never depend on it; the status text is the localised
    // one for the four known statuses and empty for anything else.
    void rowTexts_perStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("expected1");
        QTest::addColumn<QString>("expected2");
        QTest::addColumn<QString>("statusText");
        QTest::newRow("incomplete, no overview lines falls back to name and id") << "incomplete"
                                                                                 << ""
                                                                                 << ""
                                                                                 << "Lead 4"
                                                                                 << "ID: 4"
                                                                                 << "[statusIncomplete]";
        QTest::newRow("local, both lines") << "local"
                                           << "Anna Example"
                                           << "ACME Ltd"
                                           << "Anna Example"
                                           << "ACME Ltd"
                                           << "[statusValidated]";
        QTest::newRow("xmlverified reads like local") << "xmlverified"
                                                      << "Anna"
                                                      << ""
                                                      << "Anna"
                                                      << "ID: 4"
                                                      << "[statusValidated]";
        QTest::newRow("verified, only line 2") << "verified"
                                               << ""
                                               << "Berlin"
                                               << "Lead 4"
                                               << "Berlin"
                                               << "[statusVerified]";
        QTest::newRow("unknown status has no status text") << "archived"
                                                           << "Anna"
                                                           << "ACME"
                                                           << "Anna"
                                                           << "ACME"
                                                           << "";
        QTest::newRow("empty status has no status text") << ""
                                                         << ""
                                                         << ""
                                                         << "Lead 4"
                                                         << "ID: 4"
                                                         << "";
        QTest::newRow("status differing in case is unknown") << "Local"
                                                             << ""
                                                             << ""
                                                             << "Lead 4"
                                                             << "ID: 4"
                                                             << "";
    }
    // Checks the static status mapping by itself first and then the same text on a row made by a
    // List, so that a failure tells the mapping apart from the row.
    void rowTexts_perStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(QString, expected1);
        QFETCH(QString, expected2);
        QFETCH(QString, statusText);
        QCOMPARE(OverviewRenderer::statusText(status), statusText);

        ListCollection<LeadReference> leads;
        leads.setItems({lead(QStringLiteral("4"), status, line1, line2)});
        List list(m_stage.get());
        setUpList(list, leads);
        // The cast gives null if the list made a row of another type, and the check after it ends
        // the test before the pointer is used.
        auto *row = qobject_cast<OverviewRenderer *>(list.itemRendererAt(0));
        QVERIFY(row);
        QCOMPARE(row->line1(), expected1);
        QCOMPARE(row->line2(), expected2);
        QCOMPARE(row->dateLine(), QStringLiteral("27/12/2026 4:00"));
        QCOMPARE(row->status(), statusText);
        // The selected look carries the same texts.
        QCOMPARE(row->line1Label(true)->text(), expected1);
        QCOMPARE(row->line2Label(true)->text(), expected2);
        QCOMPARE(row->dateLabel(true)->text(), QStringLiteral("27/12/2026 4:00"));
        // Exposed as a list item named by its two lines.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(row);
        QCOMPARE(a->role(), QAccessible::ListItem);
        // For the first data row this is "Lead 4, ID: 4", so the fallback texts reach the
        // accessible name too.
        QCOMPARE(a->text(QAccessible::Name), expected1 + QStringLiteral(", ") + expected2);
    }

    // A row handed another lead shows only that lead's texts: nothing of the previous record stays,
    // also not its status text or its thumbnail.
    void recycledRow_showsOnlyTheNewLead()
    {
        // The picture has to lie in the model's image folder, because previewSource accepts no
        // other place.
        const QString picture =
            QDir(Model::getInstance().imageDirectory).filePath(QStringLiteral("thumb.png"));
        QImage img(80, 40, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(picture));

        ListCollection<LeadReference> leads;
        leads.setItems({lead(QStringLiteral("1"), QStringLiteral("verified"), QStringLiteral("Anna"),
                             QStringLiteral("ACME"), QUrl::fromLocalFile(picture).toString())});
        List list(m_stage.get());
        setUpList(list, leads);
        auto *row = qobject_cast<OverviewRenderer *>(list.itemRendererAt(0));
        QVERIFY(row);
        // The picture may appear only after events have been processed, so the check is repeated
        // for a while. It must be there before the record is replaced; otherwise its absence later
        // would prove nothing.
        QTRY_VERIFY(row->hasThumbnail());
        QCOMPARE(row->status(), QStringLiteral("[statusVerified]"));

        // The new record has no lines, no preview and a status without a text, so each displayed
        // part has to change or become empty.
        leads.replace(0, lead(QStringLiteral("2"), QStringLiteral("mystery")));
        QCoreApplication::processEvents();
        // The row is fetched anew, since the test does not assume that the same object still
        // serves index 0 after the replacement.
        auto *again = qobject_cast<OverviewRenderer *>(list.itemRendererAt(0));
        QVERIFY(again);
        QCOMPARE(again->line1(), QStringLiteral("Lead 2"));
        QCOMPARE(again->line2(), QStringLiteral("ID: 2"));
        QCOMPARE(again->dateLine(), QStringLiteral("27/12/2026 2:00"));
        QCOMPARE(again->status(), QString());
        QVERIFY(!again->hasThumbnail());
        // The accessible strings are held apart from the labels, so old text could linger here
        // even when the labels are right.
        QVERIFY(!again->accessibleName().contains(QStringLiteral("Anna")));
        QVERIFY(!again->accessibleDescription().contains(QStringLiteral("[statusVerified]")));

        // Directly: one row given two records in turn.
        OverviewRenderer direct;
        // No list and no visible parent takes part here, so the initialization is requested
        // explicitly before data is set.
        direct.ensureInitialized();
        direct.setData(QVariant::fromValue(
            lead(QStringLiteral("8"), QStringLiteral("local"), QStringLiteral("X"), QStringLiteral("Y"))));
        direct.setData(QVariant::fromValue(lead(QStringLiteral("9"), QStringLiteral("?"))));
        QCOMPARE(direct.line1(), QStringLiteral("Lead 9"));
        QCOMPARE(direct.status(), QString());
        direct.setData(QVariant());
        QCOMPARE(direct.line1(), QString());
        QCOMPARE(direct.line2(), QString());
        QCOMPARE(direct.dateLine(), QString());
    }

    // The preview address comes from the lead document: only a picture directly in the image folder shows.
    void previewSource_onlyPicturesOfTheImageFolder_data()
    {
        // The column "shown" says whether previewSource returns a usable address. This test
        // creates none of the files, so the decision rests on the address and not on a picture
        // being present.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("shown");
        const QString images = Model::getInstance().imageDirectory;
        QTest::newRow("in the image folder")
            << QUrl::fromLocalFile(images + "/1700000000000.jpg").toString() << true;
        // This path begins with the image folder's own path, so comparing prefixes would accept
        // it. Only once ".." is resolved does it turn out to lie one level higher.
        QTest::newRow("climbs out") << QUrl::fromLocalFile(images + "/../boothwise109.json").toString()
                                    << false;
        QTest::newRow("a sub-folder") << QUrl::fromLocalFile(images + "/sub/1.jpg").toString() << false;
        QTest::newRow("another folder") << QUrl::fromLocalFile(m_home + "/thumb.png").toString() << false;
        QTest::newRow("network") << QStringLiteral("http://127.0.0.1:1/x.jpg") << false;
        // The path points right into the image folder, yet it is refused because it is a bare path
        // and not a file URL.
        QTest::newRow("no scheme") << images + "/1.jpg" << false;
        QTest::newRow("empty") << QString() << false;
    }

    void previewSource_onlyPicturesOfTheImageFolder()
    {
        QFETCH(QString, url);
        QFETCH(bool, shown);
        const QUrl source = OverviewRenderer::previewSource(url);
        // An empty QUrl is the sign of refusal. For an accepted address the folder is compared as
        // well, with both sides made absolute so that the way the directory is written does not
        // matter.
        QCOMPARE(!source.isEmpty(), shown);
        if (shown)
            QCOMPARE(QFileInfo(source.toLocalFile()).absolutePath(),
                     QDir(Model::getInstance().imageDirectory).absolutePath());
    }

    // Layout: texts at the padding, the divider below them, the thumbnail at the right edge as high as
    // the row above the divider; without a picture the texts reach the right edge.
    void layout_withAndWithoutThumbnail()
    {
        const QString picture =
            QDir(Model::getInstance().imageDirectory).filePath(QStringLiteral("thumb2.png"));
        // The 2 to 1 proportion of this picture is what the check of the thumbnail's width relies
        // on.
        QImage img(100, 50, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(picture));
        ListCollection<LeadReference> leads;
        // One row with a picture and one without. The second gives the text height from which the
        // expected height of the first row's thumbnail is worked out.
        leads.setItems({lead(QStringLiteral("1"), QStringLiteral("local"), QStringLiteral("A"),
                             QStringLiteral("B"), QUrl::fromLocalFile(picture).toString()),
                        lead(QStringLiteral("2"), QStringLiteral("local"))});
        List list(m_stage.get());
        setUpList(list, leads);
        auto *withPic = qobject_cast<OverviewRenderer *>(list.itemRendererAt(0));
        auto *without = qobject_cast<OverviewRenderer *>(list.itemRendererAt(1));
        QVERIFY(withPic && without);
        QTRY_VERIFY(withPic->hasThumbnail());
        // Sizes are design units times SCALE. The getters return the exact product, while geometry
        // is in whole pixels, so only pad is rounded. At a scale of 0.5, for example, the padding
        // is 16 and the gap 2.
        const double s = Model::getInstance().SCALE;
        const int pad = qRound(32 * s);
        QCOMPARE(withPic->padding(), 32 * s);
        QCOMPARE(withPic->gap(), 4 * s);
        QWidget *divider = without->borderBottomSkin();
        QVERIFY(divider);
        // The label's parent is the box that holds the text, and it is the box, not the label,
        // that is placed at the padding.
        const QRect textRect = without->line1Label(false)->parentWidget()->geometry();
        QCOMPARE(textRect.topLeft(), QPoint(pad, pad));
        // Only the left padding is taken off: in a row 900 wide with a pad of 16 the box is 884
        // wide.
        QCOMPARE(textRect.width(), without->width() - pad);
        // Padding above and below the text box comes before the divider: a box 60 high with a pad
        // of 16 puts the divider's top at 92.
        QCOMPARE(divider->geometry().top(), textRect.height() + 2 * pad);
        QCOMPARE(divider->geometry().left(), pad);
        // QRect::bottom() is top + height - 1, so the added 1 gives the first pixel below the
        // divider, which is where the row ends.
        QCOMPARE(without->height(), divider->geometry().bottom() + 1);

        const QRect thumb = withPic->thumbnail()->geometry();
        QCOMPARE(thumb.height(), textRect.height() + 2 * pad);
        // The picture is scaled to the full height and keeps its proportions: 92 high makes it 184
        // wide.
        QCOMPARE(thumb.width(), thumb.height() * 2);
        QCOMPARE(thumb.right(), withPic->width() - 1);
        const QRect textWithPic = withPic->line1Label(false)->parentWidget()->geometry();
        // The text box gives up exactly the thumbnail's width: 900 - 16 - 184 leaves 700.
        QCOMPARE(textWithPic.width(), withPic->width() - pad - thumb.width());
    }

    // Selecting shows the selected background and texts; moving the selection on brings the normal look
    // back; a tap on the selected row raises no change.
    void selection_switchesLook()
    {
        ListCollection<LeadReference> leads;
        leads.setItems({lead(QStringLiteral("1"), QStringLiteral("local")),
                        lead(QStringLiteral("2"), QStringLiteral("local"))});
        List list(m_stage.get());
        setUpList(list, leads);
        auto *first = qobject_cast<OverviewRenderer *>(list.itemRendererAt(0));
        auto *second = qobject_cast<OverviewRenderer *>(list.itemRendererAt(1));
        QVERIFY(first && second);
        const Theme &t = *m_theme;
        QVERIFY(!first->showsSelectedLook());
        // The mask drops the alpha byte that rgb() carries in its top bits, since the theme's
        // colour is compared as plain 24-bit RGB.
        QCOMPARE(first->currentBackgroundSkin().fill.rgb() & 0xFFFFFF, t.COLOR_OVERVIEW_LIST_ITEM_BG);
        // The row holds a normal and a selected set of labels side by side, and the argument picks
        // the set. The formats of both can therefore be checked before anything is selected.
        QCOMPARE(first->line1Label(false)->textFormat(), t.listLargeBoldTextFormat);
        QCOMPARE(first->line1Label(true)->textFormat(), t.listLargeBoldSelectedTextFormat);
        QCOMPARE(first->line2Label(false)->textFormat(), t.listMediumTextFormat);
        QCOMPARE(first->dateLabel(true)->textFormat(), t.listSmallSelectedTextFormat);

        // The spy runs across both taps: the first one raises the count to 1 and the repeated one
        // must leave it there.
        QSignalSpy changed(&list, &List::changed);
        QTest::mouseClick(&list, Qt::LeftButton, {}, list.itemRect(0).center());
        QCOMPARE(list.selectedIndex(), 0);
        QVERIFY(first->showsSelectedLook());
        QCOMPARE(first->currentBackgroundSkin().fill.rgb() & 0xFFFFFF,
                 t.COLOR_OVERVIEW_LIST_ITEM_BG_SELECTED);
        QCOMPARE(changed.size(), 1);
        QTest::mouseClick(&list, Qt::LeftButton, {}, list.itemRect(0).center());
        QCOMPARE(changed.size(), 1);

        // The selection is moved by code this time, so the first row has to lose its look without
        // being touched itself.
        list.setSelectedIndex(1);
        QVERIFY(!first->showsSelectedLook());
        QVERIFY(second->showsSelectedLook());
    }

    // The function is in place before setUpList supplies the data, so the row is already disabled
    // when it is made. An index of -1 means that nothing is selected.
    void disabledRow_ignoresTaps()
    {
        ListCollection<LeadReference> leads;
        leads.setItems({lead(QStringLiteral("1"), QStringLiteral("local"))});
        List list(m_stage.get());
        list.setItemEnabledFunction([](int) { return false; });
        setUpList(list, leads);
        QTest::mouseClick(&list, Qt::LeftButton, {}, list.itemRect(0).center());
        QCOMPARE(list.selectedIndex(), -1);
    }

    // Padding or gap values that are no numbers are ignored (the row keeps its geometry finite).
    void nonNumericSpacing_isIgnored()
    {
        OverviewRenderer row;
        row.ensureInitialized();
        row.setPadding(10);
        // setProperty takes any QVariant, so a text can reach the property although the typed
        // setter would not accept it. The 10 set before has to stay.
        row.setProperty("padding", QStringLiteral("wide"));
        // NaN is a valid double, so a check of the type alone would let it through. The gap was
        // not set before and stays at 0.
        row.setProperty("gap", std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(row.padding(), 10.0);
        QCOMPARE(row.gap(), 0.0);
    }

    // FieldLabel: "-" for an empty value, an empty line for null, the value read back as given.
    void fieldLabel_values_data()
    {
        // "before" is set ahead of the build and "value" after it; "shown" is the label's text and
        // "readBack" is what fieldValue returns. The last two differ only for the emptied value,
        // where the dash is shown but not reported as the value.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("text") << "old"
                              << "ACME"
                              << "ACME"
                              << "ACME";
        QTest::newRow("emptied shows a dash") << "old"
                                              << ""
                                              << "-"
                                              << "";
        QTest::newRow("blank shows a blank line") << "old"
                                                  << " "
                                                  << " "
                                                  << " ";
        // QString compares null and empty as equal, so an empty text can stand for the expected
        // value here. What sets this case apart from the emptied one is the missing dash.
        QTest::newRow("null shows an empty line") << "old" << QString() << ""
                                                  << "";
        QTest::newRow("markup stays text") << "old"
                                           << "<b>x</b>"
                                           << "<b>x</b>"
                                           << "<b>x</b>";
    }
    void fieldLabel_values()
    {
        QFETCH(QString, before);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(QString, readBack);
        FieldLabel label(QStringLiteral("field-label-value"));
        label.setFieldName(QStringLiteral("COMPANY"));
        label.setFieldValue(before);
        label.ensureInitialized();
        // The same width of 400 is used for the height check at the end, because another width
        // could wrap the texts differently.
        label.resize(400, label.heightForWidth(400));
        label.setFieldValue(value);
        QCOMPARE(label.valueLabel()->text(), shown);
        QCOMPARE(label.fieldValue(), readBack);
        QVERIFY(!label.valueLabel()->isHtmlMode());
        QCOMPARE(label.nameLabel()->text(), QStringLiteral("COMPANY"));
        QCOMPARE(label.nameLabel()->styleNames(), QStringList{QStringLiteral("field-label-name")});
        QCOMPARE(label.valueLabel()->styleNames(), QStringList{QStringLiteral("field-label-value")});
        // The value's top is 4 x SCALE below the caption; the control ends with the value.
        const int gap = int(4 * Model::getInstance().SCALE);
        // The gap is cut to whole pixels, not rounded: at a scale of 0.7 the product 2.8 gives 2.
        // The added 1 is needed because QRect::bottom() names the last pixel inside the caption.
        QCOMPARE(label.valueLabel()->geometry().top(), label.nameLabel()->geometry().bottom() + 1 + gap);
        QCOMPARE(label.heightForWidth(400), label.valueLabel()->geometry().bottom() + 1);
    }

    // Before the build the labels show the stored texts exactly: an empty value is an empty line.
    void fieldLabel_emptyBeforeBuild()
    {
        FieldLabel label(QStringLiteral("field-label-value-bold"));
        label.setFieldValue(QStringLiteral(""));
        label.ensureInitialized();
        QCOMPARE(label.valueLabel()->text(), QString());
        QCOMPARE(label.nameLabel()->text(), QString());
        // Setting the same empty text again changes nothing.
        label.setFieldValue(QStringLiteral(""));
        QCOMPARE(label.valueLabel()->text(), QString());
        // Going through "x" makes the empty text a real change, and a change to empty after the
        // build is what brings up the dash.
        label.setFieldValue(QStringLiteral("x"));
        label.setFieldValue(QStringLiteral(""));
        QCOMPARE(label.valueLabel()->text(), QStringLiteral("-"));
        // The style name given to the constructor decides the format of the value label.
        QCOMPARE(label.valueLabel()->textFormat(), m_theme->overviewFieldLargeBoldTextFormat);
    }

private:
    // Factory and style name are set before the data, so that the rows are made with them.
    // Processing events lets pending layout finish, after which the tests can ask for renderers
    // and row rectangles. The list goes on using the collection it is given, so the collection
    // must outlive it.
    void setUpList(List &list, ListCollection<LeadReference> &leads)
    {
        list.setItemRendererFactory([] { return new OverviewRenderer; });
        list.setItemRendererStyleName(Theme::RENDERER_OVERVIEWLIST);
        list.setDataProvider(&leads);
        list.setGeometry(0, 0, 900, 1200);
        list.show();
        QCoreApplication::processEvents();
    }

    // Used to form the path of a picture that lies outside the image folder.
    QString m_home;
    std::unique_ptr<Theme> m_theme;
    // Parent of the lists and root of the pop-ups. The lists are locals of the tests, so they are
    // gone before the stage is destroyed.
    std::unique_ptr<QWidget> m_stage;
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestOverviewRow)
#include "tst_overviewrow.moc"
