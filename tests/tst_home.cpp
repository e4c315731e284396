// The home screens: the logo placed by the layout's settings, the tablet's cover rule, the three pickers,
// the new-lead button, and the rebuild after a language pick.
#include "Main.h"
#include "Model.h"
#include "Quintaro_Boothwise_v2.h"
#include "Theme.h"
#include "components/PickerListTitle.h"
#include "components/popups/ServicePopup.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/ListItemRenderer.h"
#include "kit/PickerList.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "screens/Home.h"
#include "screens/HomePhone.h"
#include "screens/MainScreen.h"
#include "support/AppState.h"
#include "support/TestEnv.h"

#include <QAccessible>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <memory>

namespace {
// Brings the widgets to rest before a check. Qt does not deliver deferred deletions in every
// processEvents() call, so they are sent by hand between the two other steps. Three rounds are run
// because handling one event can post another or call deleteLater(). Work that hangs on a timer or
// takes longer is awaited with the QTRY_ macros instead.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The value of the attribute is the element name, a space and the index: entries("user",
// "username", 2) gives username="user 0" and username="user 1". The first arg() fills %1 and %2 in
// one pass, the second fills the %3 left over. A count of 0 gives an empty list.
QList<XmlElement> entries(const char *element, const char *attribute, int count)
{
    QList<XmlElement> out;
    for (int i = 0; i < count; ++i)
        out << XmlElement::parse(QStringLiteral("<%1 %2=\"%1 %3\"/>")
                                     .arg(QString::fromLatin1(element), QString::fromLatin1(attribute))
                                     .arg(i)
                                     .toUtf8());
    return out;
}

// The sheets are named "Template 0", "Template 1" and so on, which pickers() and newLeadButton()
// look for. Each also has one page, group and column, so that a lead made from it has a body.
QList<XmlElement> sheets(int count)
{
    QList<XmlElement> out;
    for (int i = 0; i < count; ++i)
        out << XmlElement::parse(
            QStringLiteral(
                "<sheet><sheetName>Template %1</sheetName><cat><page><group><col/></group></page></cat>"
                "</sheet>")
                .arg(i)
                .toUtf8());
    return out;
}

// Compares by name through the meta object, so classes derived from the named one count too. A
// misspelt name gives 0 rather than a compile error, which matters where a test expects 0.
int popupsOf(const char *className)
{
    int n = 0;
    for (QWidget *p : PopUpManager::popUps())
        if (p->inherits(className))
            ++n;
    return n;
}
} // namespace

// The rows share the process-wide Model, StorageController and PopUpManager, and one stage widget
// that carries the screens. init() therefore puts the state back before each row and cleanup()
// clears the popups after it; a test that changes other shared state has to restore it itself.
class TestHome : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_stage;
    // The model keeps only a raw pointer to this theme, so the pointer has to be cleared before
    // the theme is destroyed.
    std::unique_ptr<Theme> m_theme;

    Model &m() { return Model::getInstance(); }

    // A home screen of the device on the stage, with `logo` as the home page's logo settings.
    std::unique_ptr<HomeBase> makeHome(bool phone, const QString &logo, QSize size = QSize(1200, 900))
    {
        std::unique_ptr<HomeBase> home;
        if (phone)
            home = std::make_unique<HomePhone>();
        else
            home = std::make_unique<Home>();
        // A null string sets no page at all, which stands for a layout without a home page. An
        // empty string that is not null would still set a page, only without logo settings. The
        // data has to be there before ensureInitialized().
        if (!logo.isNull())
            home->data =
                XmlElement::parse(QStringLiteral("<page><type>home</type>%1</page>").arg(logo).toUtf8());
        // The stage becomes the parent for display, but the returned unique_ptr stays the owner.
        // It goes at the end of the test, well before the stage, and a widget deleted first leaves
        // its parent's list of children, so it is not deleted twice.
        home->setParent(m_stage.get());
        home->setGeometry(QRect(QPoint(0, 0), size));
        home->show();
        home->ensureInitialized();
        settle();
        return home;
    }

private slots:
    void initTestCase()
    {
        // Isolation comes first, so that the model and its folders are set up inside the test
        // environment.
        TestEnv::isolate();
        initEmbeddedResources();
        m().init();
        m().initFolders();
        // Fixed stage size and density in place of those of the machine's display, set before the
        // theme is built.
        Runtime::getInstance().setStageSize(QSize(1200, 900));
        Runtime::getInstance().setScreenDpi(264);
        m_theme = std::make_unique<Theme>(true);
        m().theme = m_theme.get();
        m_stage = std::make_unique<QWidget>();
        m_stage->resize(1200, 900);
        m_stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_stage.get()));
        PopUpManager::setRoot(m_stage.get());
        // Without a fade, counting popups right after settle() does not depend on an animation.
        ServicePopup::setFadeDuration(0);
    }

    // Qt Test calls this before each data row, not just before each test. Two entries per list are
    // the smallest number that leaves the pickers enabled; pickers() puts its own number in their
    // place.
    void init()
    {
        QVERIFY(AppState::reset());
        m().languages->setItems(entries("language", "name", 2));
        m().sheets->setItems(sheets(2));
        m().users->setItems(entries("user", "username", 2));
    }

    // Runs after a failed row as well, so popups left open, such as the two of the lost login,
    // cannot be counted by the next row.
    void cleanup()
    {
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        settle();
    }

    void cleanupTestCase()
    {
        // PopUpManager and the model outlive these objects, so their pointers are cleared first,
        // and only then are the theme and the stage destroyed.
        PopUpManager::setRoot(nullptr);
        m().theme = nullptr;
        m_theme.reset();
        m_stage.reset();
    }

    // The logo settings of the home page (design units) resolved to display pixels; values that are not
    // numbers keep the default. `x` is the logo's left edge, or -1 for "at the right edge less the
    // padding".
    void logoSettings_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("align");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<bool>("leftEdge");
        // The default padding, in pixels: a whole unit on the tablet, half a unit on the phone.
        // The other numbers in these rows are design units as written in the XML, and
        // logoSettings() scales them.
        const double g = Model::getInstance().GRID_UNIT;
        // QString() is null, so makeHome() leaves the screen without page data and the defaults
        // alone are tested.
        QTest::newRow("tablet without a home page")
            << false << QString() << "right" << 320.0 << g << g << g << g << false;
        QTest::newRow("phone without a home page")
            << true << QString() << "right" << 320.0 << g / 2 << g / 2 << g / 2 << g / 2 << false;
        QTest::newRow("width 200") << false << "<logo><width>200</width></logo>"
                                   << "right" << 200.0 << g << g << g << g << false;
        QTest::newRow("width 0 keeps the default") << false << "<logo><width>0</width></logo>"
                                                   << "right" << 320.0 << g << g << g << g << false;
        QTest::newRow("empty width keeps the default") << false << "<logo><width></width></logo>"
                                                       << "right" << 320.0 << g << g << g << g << false;
        // The right padding of 90 is read and checked although a logo on the left is not placed by
        // it; its left edge is at 40 units.
        QTest::newRow("left alignment uses padding_left")
            << false
            << "<logo><align>left</align><padding_left>40</padding_left><padding_right>90</padding_right>"
               "</logo>"
            << "left" << 320.0 << g << 40.0 << 90.0 << g << true;
        // The word "center" is kept in LOGO_ALIGN as given, but the position follows the same rule
        // as "right".
        QTest::newRow("center is the right edge, padding_left unused")
            << false << "<logo><align>center</align><padding_left>40</padding_left></logo>"
            << "center" << 320.0 << g << 40.0 << g << g << false;
        // A negative padding is a valid number and is scaled like the rest, so the logo starts
        // above the top of the screen.
        QTest::newRow("negative top taken as it stands")
            << false << "<logo><padding_top>-10</padding_top></logo>"
            << "right" << 320.0 << -10.0 << g << g << g << false;
        QTest::newRow("a word as width counts as absent")
            << false << "<logo><width>wide</width><padding_top>abc</padding_top></logo>"
            << "right" << 320.0 << g << g << g << g << false;
        // Qt's conversion to double accepts "nan" and "inf" as numbers, so a check that the
        // conversion succeeded does not stop them. They need a test for finiteness, or they would
        // end up in the widget's geometry.
        QTest::newRow("nan and inf count as absent")
            << false
            << "<logo><width>nan</width><padding_right>inf</padding_right><padding_top>-inf</padding_top>"
               "</logo>"
            << "right" << 320.0 << g << g << g << g << false;
        QTest::newRow("units after the number count as absent")
            << true << "<logo><width>120px</width></logo>"
            << "right" << 320.0 << g / 2 << g / 2 << g / 2 << g / 2 << false;
    }
    void logoSettings()
    {
        QFETCH(bool, phone);
        QFETCH(QString, logo);
        QFETCH(QString, align);
        QFETCH(double, width);
        QFETCH(double, top);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(double, bottom);
        QFETCH(bool, leftEdge);
        const double s = m().SCALE;
        auto home = makeHome(phone, logo);
        QCOMPARE(home->LOGO_ALIGN, align);
        // Numbers in the layout are design units; the defaults are pixels already.
        auto px = [&](double v, double def) { return v == def ? v : v * s; };
        // The expected values mix both units, and `px` tells them apart by comparing with the
        // default: 40 becomes 40 * s, while g stays g. A row must therefore not use a layout
        // number that happens to equal the default padding.
        const double g = m().GRID_UNIT;
        const double distance = phone ? g / 2 : g;
        // This comes to width * s: for 200 it is 320 * s * 0.625. QCOMPARE compares doubles with a
        // tolerance, so the last digits do not matter.
        QCOMPARE(home->LOGO_WIDTH, 320.0 * s * (width / 320.0));
        QCOMPARE(home->LOGO_PADDING_TOP, px(top, distance));
        QCOMPARE(home->LOGO_PADDING_LEFT, px(left, distance));
        QCOMPARE(home->LOGO_PADDING_RIGHT, px(right, distance));
        QCOMPARE(home->LOGO_PADDING_BOTTOM, px(bottom, distance));
        const QRect r = home->logo->geometry();
        // Rounding a value that is not finite has no defined result, so this check stands before
        // the pixel comparisons.
        QVERIFY(std::isfinite(home->LOGO_WIDTH) && std::isfinite(home->LOGO_PADDING_TOP));
        QCOMPARE(r.width(), int(std::lround(home->LOGO_WIDTH)));
        QCOMPARE(r.y(), int(std::lround(home->LOGO_PADDING_TOP)));
        const QSize tex = home->logo->texture().size();
        QVERIFY(!tex.isEmpty());
        // The height follows from the width already rounded to pixels and the shape of the
        // texture: a width of 300 with a texture of 600 by 200 gives 100. The check before it
        // keeps the division from meeting a width of 0.
        QCOMPARE(r.height(), int(std::lround(double(r.width()) * tex.height() / tex.width())));
        // On the right, x + width is compared and not QRect::right(), which is one pixel less.
        if (leftEdge)
            QCOMPARE(r.x(), int(std::lround(home->LOGO_PADDING_LEFT)));
        else
            QCOMPARE(r.x() + r.width(), int(std::lround(home->width() - home->LOGO_PADDING_RIGHT)));
    }

    // On a phone padding_bottom changes nothing: the column starts at the logo's bottom edge.
    void phone_ignoresPaddingBottom()
    {
        // An upright phone size. Both screens stand on the stage together, and they differ only in
        // padding_bottom, so any difference in the positions would come from it.
        const QSize phone(900, 1950);
        auto plain = makeHome(true, QStringLiteral("<logo/>"), phone);
        auto padded =
            makeHome(true, QStringLiteral("<logo><padding_bottom>300</padding_bottom></logo>"), phone);
        QCOMPARE(padded->langCaption->geometry(), plain->langCaption->geometry());
        QCOMPARE(padded->newButton->geometry(), plain->newButton->geometry());
        QVERIFY(plain->langCaption->y() >= plain->logo->geometry().bottom());
    }

    // The tablet cover: whole and the group centred below it on a high screen; its middle band and the group
    // at the bottom edge on a low one.
    void tablet_coverRule_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("cut");
        QTest::newRow("high screen shows the whole cover") << 2400 << false;
        QTest::newRow("low screen shows its middle band") << 900 << true;
    }
    void tablet_coverRule()
    {
        QFETCH(int, height);
        QFETCH(bool, cut);
        auto base = makeHome(false, QString(), QSize(1200, height));
        // The cast holds because makeHome(false, ...) creates a Home; the cover and the teaser are
        // not reached through the base pointer.
        auto *home = static_cast<Home *>(base.get());
        const double s = m().SCALE;
        const int g = m().GRID_UNIT;
        const QRect cover = home->image->geometry();
        const int coverW = int(std::lround(2048 * s));
        const QSize tex = home->image->texture().size();
        // The height the cover has when nothing is cut off, from its rounded width and the shape
        // of the texture.
        const int fullH = int(std::lround(double(coverW) * tex.height() / tex.width()));
        QCOMPARE(cover.width(), coverW);
        // The cover may be wider than the stage, which makes x negative. Integer division drops
        // the fraction towards zero: a width of 1501 gives -301 / 2 = -150.
        QCOMPARE(cover.x(), (1200 - coverW) / 2);
        QCOMPARE(cover.y(),
                 home->logo->geometry().y() + home->logo->height() + int(home->LOGO_PADDING_BOTTOM));
        // The column group: from a grid unit above its highest child to a grid unit below its lowest.
        const int groupTop = qMin(home->langCaption->y(), home->newButton->y() - g) - g;
        // QRect::bottom() is the last row inside the widget, hence the + 1. With a lowest row of
        // 799 and a grid unit of 20 the group ends at 820. In the top edge above, the button
        // counts from one unit higher than its own y.
        const int groupBottom =
            qMax(home->userPicker->geometry().bottom(), home->teaser->geometry().bottom()) + 1 + g;
        if (cut) {
            // On the low screen the group is pinned to the bottom edge and the cover gets just the
            // space left between the logo and the group. One pixel is allowed for rounding.
            QVERIFY(cover.height() < fullH);
            QCOMPARE(cover.y() + cover.height(), groupTop);
            QVERIFY(qAbs(groupBottom - height) <= 1);
            // The middle of the picture: it is drawn larger than the band, overhanging equally.
            const QRectF picture = home->image->pictureRect();
            // With equal overhang the top and bottom of the picture add up to the height of the
            // band: a picture 500 high in a band of 300 runs from -100 to 400, and the sum is 300.
            QVERIFY(qAbs(picture.top() + picture.bottom() - cover.height()) <= 2);
        } else {
            QCOMPARE(cover.height(), fullH);
            // The group is centred in the space under the cover when the gaps above and below it
            // match, within two pixels of rounding.
            const int above = groupTop - (cover.y() + cover.height());
            const int below = height - groupBottom;
            QVERIFY2(qAbs(above - below) <= 2, qPrintable(QStringLiteral("%1 %2").arg(above).arg(below)));
        }
        // Two columns of 512 units side by side, centred.
        QCOMPARE(home->langPicker->width(), int(std::lround(512 * s)));
        // From the left edge of one column to that of the next it is the column's width plus two
        // grid units.
        QCOMPARE(home->newButton->x() - home->langPicker->x(), int(std::lround(512 * s)) + 2 * g);
    }

    // Each picker: enabled only with more than one entry, starting on the model's index, its entries'
    // texts; the template and user picks write the model and store nothing yet.
    void pickers_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<int>("count");
        QTest::newRow("tablet, none") << false << 0;
        QTest::newRow("tablet, one") << false << 1;
        QTest::newRow("tablet, two") << false << 2;
        QTest::newRow("phone, one") << true << 1;
        QTest::newRow("phone, three") << true << 3;
    }
    void pickers()
    {
        QFETCH(bool, phone);
        QFETCH(int, count);
        m().languages->setItems(entries("language", "name", count));
        m().sheets->setItems(sheets(count));
        m().users->setItems(entries("user", "username", count));
        // The last entry is selected, so with two or more entries a picker that simply starts on
        // row 0 is found out. With no entries this is -1, meaning no selection.
        const int selected = count - 1;
        m().setLangSelected(selected);
        m().sheetSelected = selected;
        m().userSelected = selected;
        auto home = makeHome(phone, QString());
        // The three lists of pickers, texts and keys run in parallel: index i means the same
        // picker in each, so a new picker has to be added at the same place in all of them.
        const QList<PickerList *> pickers = {home->langPicker, home->sheetPicker, home->userPicker};
        const QStringList texts = {QStringLiteral("language %1"), QStringLiteral("Template %1"),
                                   QStringLiteral("user %1")};
        const QStringList keys = {QStringLiteral("language"), QStringLiteral("template"),
                                  QStringLiteral("user")};
        for (int i = 0; i < 3; ++i) {
            PickerList *p = pickers[i];
            QCOMPARE(p->isEnabled(), count > 1);
            QCOMPARE(p->selectedIndex(), selected);
            // With three entries the language button reads "language 2"; with none it shows the
            // prompt.
            QCOMPARE(p->button()->label(),
                     count ? texts[i].arg(selected) : m().text(QStringLiteral("choose")));
            QCOMPARE(p->buttonStyleName(), Theme::BUTTON_PICKER);
            QCOMPARE(p->accessibleName(), m().text(keys[i]));
            if (phone)
                QCOMPARE(qobject_cast<PickerListTitle *>(p)->title(), m().text(keys[i]));
        }
        const QList<Label *> captions = {home->langCaption, home->sheetCaption, home->userCaption};
        for (int i = 0; i < 3; ++i) {
            // The tablet shows its captions in capitals and in the style of a field label, the
            // phone as they are and in another style.
            QCOMPARE(captions[i]->text(), phone ? m().text(keys[i]) : m().text(keys[i]).toUpper());
            QCOMPARE(captions[i]->styleNames(),
                     QStringList{phone ? Theme::LABEL_PREF_TEXT : Theme::LABEL_FIELD_LABEL});
        }
        // With fewer than two entries the pickers are disabled and there is no other row to
        // choose.
        if (count < 2)
            return;
        const QVariant storedSheet =
            StorageController::getInstance().store().value(QStringLiteral("sheetSelected"));
        // The selection is at least 1 here, so going to row 0 is a real change. The stored value
        // is read beforehand and must be the same afterwards.
        home->sheetPicker->setSelectedIndex(0);
        home->userPicker->setSelectedIndex(0);
        QCOMPARE(m().sheetSelected, 0);
        QCOMPARE(m().userSelected, 0);
        QCOMPARE(StorageController::getInstance().store().value(QStringLiteral("sheetSelected")),
                 storedSheet);
        settle();
        // Checked after settle(), so that a late effect of the two other picks on the language
        // would show as well.
        QCOMPARE(m().langSelected(), selected);
    }

    // The new-lead button: one lead per screen however often it is tapped, then the editor; with the login
    // lost, every tap shows the recovery message and no lead is made.
    void newLeadButton_data()
    {
        QTest::addColumn<bool>("disaster");
        QTest::newRow("one lead from two quick taps") << false;
        QTest::newRow("lost login: the message at every tap") << true;
    }
    void newLeadButton()
    {
        QFETCH(bool, disaster);
        m().disasterStruck = disaster;
        m().layout = XmlElement::parse(QByteArray("<layout><page><type>home</type></page></layout>"));
        // Not the first template, so that "Template 1" in the new lead proves that the selection
        // was used.
        m().sheetSelected = 1;
        auto *shell = new MainScreen(m_stage.get());
        shell->setGeometry(m_stage->rect());
        shell->show();
        shell->ensureInitialized();
        // Without a transition the active screen is final once settle() returns.
        shell->navigator()->setTransitionDuration(0);
        settle();
        auto *home = qobject_cast<Home *>(shell->navigator()->activeScreen());
        QVERIFY(home);
        QCOMPARE(home->newButton->label(), m().text(QStringLiteral("newLead")).toUpper());
        QCOMPARE(home->newButton->styleNames(), QStringList{Theme::BUTTON_SPECIAL});
        // No settle() between the two clicks: the second reaches the button before the events
        // queued by the first are worked off, as with a quick double tap. One lead in the list
        // then shows that the second click was ignored.
        QTest::mouseClick(home->newButton, Qt::LeftButton);
        QTest::mouseClick(home->newButton, Qt::LeftButton);
        settle();
        if (disaster) {
            // After a lost login the screen stays on home and the button goes on answering: two
            // taps, two messages.
            QCOMPARE(m().leads->size(), 0);
            QCOMPARE(shell->navigator()->activeScreen(), home);
            QCOMPARE(popupsOf("ServicePopup"), 2);
        } else {
            QCOMPARE(m().leads->size(), 1);
            QVERIFY(m().hasOpenLead());
            QCOMPARE(Xml::childText(m().currentLead.node(), "sheetName"), QStringLiteral("Template 1"));
            QCOMPARE(shell->navigator()->activeScreenID(), QStringLiteral("editor"));
            QCOMPARE(popupsOf("ServicePopup"), 0);
        }
        // The shell is a child of the stage, which lives until the end of all tests, so it is
        // deleted here to keep it out of the next row.
        delete shell;
        settle();
    }

    // Choosing a language rebuilds every screen, after the picker's handler has returned; the shell comes
    // back on home with the texts of the new language.
    void languagePick_rebuildsAfterTheHandlerReturned()
    {
        m().languages->setItems(
            {XmlElement::parse(QByteArray("<language name=\"English\" lang=\"en-GB\"/>")),
             XmlElement::parse(QByteArray("<language name=\"Deutsch\" lang=\"de-DE\"/>"))});
        m().layout = XmlElement::parse(QByteArray("<layout><page><type>home</type></page></layout>"));
        // Starting the engine loads the stored configuration, so the layout with its home page has
        // to be saved beforehand.
        StorageController::getInstance().saveConfig();
        Quintaro_Boothwise_v2 entry;
        entry.startEngine();
        Main *main = entry.main();
        QVERIFY(main);
        main->nav->setTransitionDuration(0);
        QTRY_COMPARE(main->nav->activeScreenID(), QStringLiteral("main"));
        // The stored configuration came back: give the running application the two languages again.
        m().languages->setItems(
            {XmlElement::parse(QByteArray("<language name=\"English\" lang=\"en-GB\"/>")),
             XmlElement::parse(QByteArray("<language name=\"Deutsch\" lang=\"de-DE\"/>"))});
        main->screenRefresh();
        // A QPointer turns null when its widget is deleted. This is how the test sees a rebuild:
        // while `shell` is set none has happened, and once it is null the old screens are gone. It
        // is taken after screenRefresh(), so that it points to the shell under test.
        QPointer<QWidget> shell = main->nav->activeScreen();
        QVERIFY(shell);
        QTRY_VERIFY(qobject_cast<HomeBase *>(m().nav ? m().nav->activeScreen() : nullptr));
        QPointer<HomeBase> home = qobject_cast<HomeBase *>(m().nav->activeScreen());
        // A copy of the text, since the button itself does not survive the rebuild.
        const QString english = home->newButton->label();
        QVERIFY(home->langPicker->isEnabled());

        bool shellStoodDuringHandler = false;
        // Runs while the picker is still emitting its signal. The old shell must still be active
        // and the language still English then, since deleting the picker inside its own signal
        // would pull the object away under the running code. The flag also stays false if the
        // signal never comes.
        connect(home->langPicker, &PickerList::changed, this, [&] {
            shellStoodDuringHandler =
                shell && main->nav->activeScreen() == shell && m().lang == QStringLiteral("en-GB");
        });
        // A new list of languages (as a configuration update brings) is no choice: nothing is rebuilt, also
        // when the picker's first row is not the language selected.
        m().setLangSelected(1);
        // English moves to row 1, where the selection already is. A picker that falls back to row
        // 0 while its list is replaced would report Deutsch, and the language would change without
        // anyone choosing it.
        m().languages->setItems(
            {XmlElement::parse(QByteArray("<language name=\"Deutsch\" lang=\"de-DE\"/>")),
             XmlElement::parse(QByteArray("<language name=\"English\" lang=\"en-GB\"/>"))});
        settle();
        QVERIFY(shell);
        QCOMPARE(m().lang, QStringLiteral("en-GB"));
        QCOMPARE(m().langSelected(), 1);
        // Back to English in row 0, so that the tap on row 1 below is a real change to Deutsch.
        m().setLangSelected(0);
        m().languages->setItems(
            {XmlElement::parse(QByteArray("<language name=\"English\" lang=\"en-GB\"/>")),
             XmlElement::parse(QByteArray("<language name=\"Deutsch\" lang=\"de-DE\"/>"))});
        settle();
        // The choice: a tap on the second row of the open list.
        home->langPicker->openList();
        // The row may not exist yet right after opening, so the test waits for it before it is
        // triggered.
        QTRY_VERIFY(home->langPicker->list() && home->langPicker->list()->itemRendererAt(1));
        home->langPicker->list()->itemRendererAt(1)->trigger();
        // Checked without processing events in between, because trigger() emits the signal before
        // it returns.
        QVERIFY(shellStoodDuringHandler);
        QTRY_VERIFY(!shell);
        QCOMPARE(m().lang, QStringLiteral("de-DE"));
        QCOMPARE(m().langSelected(), 1);
        QCOMPARE(main->nav->activeScreenID(), QStringLiteral("main"));
        QTRY_VERIFY(qobject_cast<HomeBase *>(m().nav ? m().nav->activeScreen() : nullptr));
        auto *rebuilt = qobject_cast<HomeBase *>(m().nav->activeScreen());
        QCOMPARE(rebuilt->newButton->label(), m().text(QStringLiteral("newLead")).toUpper());
        // The comparison before this one would also pass if neither the button nor the model had
        // changed language; this one shows that the text is a different one.
        QVERIFY(rebuilt->newButton->label() != english);
        QCOMPARE(rebuilt->langPicker->selectedIndex(), 1);
    }

    // Every control of the home screen can be told apart by assistive tools.
    void everyControlIsNamed_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("tablet") << false;
        QTest::newRow("phone") << true;
    }
    void everyControlIsNamed()
    {
        QFETCH(bool, phone);
        auto home = makeHome(phone, QString());
        QStringList unnamed;
        for (QWidget *w : home->findChildren<QWidget *>()) {
            // A button counts even if it takes no focus; other widgets count if a click can focus
            // them, which includes Qt::StrongFocus but not focus by the Tab key alone.
            const bool interactive =
                (w->focusPolicy() & Qt::ClickFocus) || qobject_cast<QAbstractButton *>(w);
            // Visibility is asked relative to the home screen, so the state of the window around
            // it plays no part.
            if (!w->isVisibleTo(home.get()) || !interactive)
                continue;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            // The class names are collected and not failed one at a time, so that one run reports
            // all nameless controls together.
            if (a && a->text(QAccessible::Name).isEmpty())
                unnamed << QString::fromLatin1(w->metaObject()->className());
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u',')));
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(home->newButton);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), home->newButton->label());
        // The button inside the picker is named after what is chosen there, not after the chosen
        // entry, which is its label.
        QCOMPARE(QAccessible::queryAccessibleInterface(home->sheetPicker->button())->text(QAccessible::Name),
                 m().text(QStringLiteral("template")));
    }
};

QTEST_MAIN(TestHome)
#include "tst_home.moc"
