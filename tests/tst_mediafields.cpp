// The photo and business-card fields: their buttons, the card's OCR language, and what "delete contact data"
// and "delete image" leave in the lead.
#include "Model.h"
#include "components/PickerListTitle.h"
#include "components/fields/editor/CardField.h"
#include "components/fields/editor/FotoField.h"
#include "components/pages/FormPage.h"
#include "controller/ImageController.h"
#include "controller/OCRServiceController.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/ImageLoader.h"
#include "kit/PopUpManager.h"
#include "platform/EmbeddedResources.h"
#include "platform/MediaServices.h"
#include "support/AppState.h"
#include "support/FakeMedia.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// The tests address languages by position: deu is 0, eng 1, fra 2 and rus 3. Only rus lacks an
// en-GB name, which makes it the case where the picker has to fall back on the code.
const char *LANGUAGES = R"(<ocr_languages>
  <language><name>deu</name><res lang="de-DE" value="Deutsch"/><res lang="en-GB" value="German"/></language>
  <language><name>eng</name><res lang="en-GB" value="English"/></language>
  <language><name>fra</name><res lang="en-GB" value="French"/></language>
  <language><name>rus</name><res lang="de-DE" value="Russisch"/></language>
</ocr_languages>)";

// Gives a caption in en-GB only. The text goes into the XML unescaped, so it must hold no markup
// characters. The expected accessible names carry it in capitals, so "Card" turns up as "CARD:
// ...".
QString caption(const QString &text)
{
    return QStringLiteral("<name><lang lang=\"en-GB\" value=\"%1\"/></name>").arg(text);
}

// Exposes the page's field-type switch.
class PageProbe : public FormPage
{
public:
    using FormPage::FormPage;
    using FormPage::getFormElement;
    using FormPage::startForm;
};
} // namespace

// Each test parses a small lead, puts a real field on a shown host widget and then reads the
// lead's XML nodes to see what the field wrote. The fakes stand in for the file dialog and the
// camera.
class TestMediaFields : public QObject
{
    Q_OBJECT
    Model &m = Model::getInstance();
    // Owns the field under test through Qt parentage, so resetting it also destroys the field.
    std::unique_ptr<QWidget> host;
    FakeFilePicker picker;
    FakeCamera camera;

    // Takes over a newly built field and returns the same pointer, so a test can create and show
    // it in one expression.
    template<class F> F *show(F *field)
    {
        // Assigning a new host deletes the previous one together with its field, so a pointer from
        // an earlier call must not be used afterwards.
        host = std::make_unique<QWidget>();
        host->resize(700, 1200);
        PopUpManager::setRoot(host.get());
        field->setParent(host.get());
        // The field gets the height it asks for at a width of 600, which fits into the host of 700
        // by 1200.
        field->resize(600, field->heightForWidth(600));
        host->show();
        // QVERIFY leaves its function with a plain return, which would not compile in a function
        // returning a pointer; the lambda gives it a void function. A failure is recorded, but
        // show still goes on and returns the field.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(host.get())); }();
        return field;
    }
    // Puts the head beside the page, as a child of the lead, and the fields inside the page.
    static XmlElement lead(const QString &fields, const QString &head = QString())
    {
        // Both texts are filled in by one arg call, so a percent marker inside the head or the
        // fields is not replaced a second time.
        return XmlElement::parse(
            QStringLiteral("<lead><id>L</id>%1<page>%2</page></lead>").arg(head, fields));
    }
    // The result points into the same document as the lead. That is why a test can look a field up
    // again and read what the widget has written.
    static XmlElement fieldOf(const XmlElement &lead, const QString &id)
    {
        return lead.sub(Xml::findDescendant(lead.node(), "field", "id", id));
    }
    // Sorting makes the result independent of the order in which the buttons were created.
    // Duplicates stay in, so two buttons with the same name count as two entries.
    static QStringList accessibleNames(QWidget *w)
    {
        QStringList out;
        for (Button *b : w->findChildren<Button *>())
            out << b->accessibleName();
        out.sort();
        return out;
    }

private slots:
    // Isolation comes before the model is initialised and its folders are created, so that those
    // steps already run in the test's own environment.
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
    }

    void init()
    {
        // If the reset fails, QtTest skips the test function that would have followed.
        QVERIFY(AppState::reset());
        m.ocrLanguages = XmlElement::parse(QByteArray(LANGUAGES));
        // The services are a singleton and receive plain pointers to members of this object, which
        // cleanup withdraws again.
        MediaServices::getInstance().setFilePicker(&picker);
        MediaServices::getInstance().setCamera(&camera);
    }

    void cleanup()
    {
        // Pop-ups are closed before the host goes, because the host is the root they were opened
        // on.
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        host.reset();
        MediaServices::getInstance().setFilePicker(nullptr);
        MediaServices::getInstance().setCamera(nullptr);
    }

    // The card column is XML placed inside the field, the head column XML placed beside the page.
    // The button count doubles as the OCR flag: 3 means enabled, 2 means disabled.
    void cardOcrSetup_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("head");
        QTest::addColumn<int>("buttons");
        // Children after building, "<absent>" for none.
        QTest::addColumn<QString>("ocrIndex");
        QTest::addColumn<QString>("ocrValue");
        const QString ocr = QStringLiteral("<ocr_check>true</ocr_check>");
        // Without the check the default language is not even looked at: neither child appears,
        // although the head names index 2.
        QTest::addRow("no ocr_check") << ""
                                      << "<ocr_default_language>2</ocr_default_language>" << 2 << "<absent>"
                                      << "<absent>";
        // The flag is compared case-sensitively, so TRUE leaves OCR off.
        QTest::addRow("ocr_check not exactly true")
            << "<ocr_check>TRUE</ocr_check>"
            << "<ocr_default_language>2</ocr_default_language>" << 2 << "<absent>"
            << "<absent>";
        // Index 2 is the third language, so its code fra is stored along with the index.
        QTest::addRow("default index") << ocr << "<ocr_default_language>2</ocr_default_language>" << 3 << "2"
                                       << "fra";
        // Text that is no number counts as index 0, which gives deu.
        QTest::addRow("default not a number")
            << ocr << "<ocr_default_language>abc</ocr_default_language>" << 3 << "0"
            << "deu";
        // 1.7 is cut to 1 and gives eng; rounding would have given 2 and fra.
        QTest::addRow("default fraction cut")
            << ocr << "<ocr_default_language>1.7</ocr_default_language>" << 3 << "1"
            << "eng";
        // The index is stored as 9 although the list ends at 3. ocrValue is then written but
        // empty, which differs from not being there at all.
        QTest::addRow("default beyond the list")
            << ocr << "<ocr_default_language>9</ocr_default_language>" << 3 << "9"
            << "";
        // An index already in the lead wins over the default of 1, and no language code is added
        // for it.
        QTest::addRow("index already set keeps its language")
            << ocr + "<ocrIndex>3</ocrIndex>"
            << "<ocr_default_language>1</ocr_default_language>" << 3 << "3"
            << "<absent>";
        QTest::addRow("no default writes nothing") << ocr << "" << 3 << "<absent>"
                                                   << "<absent>";
    }
    void cardOcrSetup()
    {
        QFETCH(QString, card);
        QFETCH(QString, head);
        QFETCH(int, buttons);
        QFETCH(QString, ocrIndex);
        QFETCH(QString, ocrValue);
        const XmlElement doc =
            lead(QStringLiteral("<field><id>card</id><type>card</type>%1</field>").arg(card), head);
        // Building and showing the field is the whole action of this test; the defaults are
        // written into the lead on the way.
        auto *f = show(new CardField(fieldOf(doc, QStringLiteral("card")), {}, {}));
        QCOMPARE(int(f->rowButtons().size()), buttons);
        QCOMPARE(f->ocrEnabled(), buttons == 3);
        QCOMPARE(f->ocrService() != nullptr, buttons == 3);
        const pugi::xml_node n = fieldOf(doc, QStringLiteral("card")).node();
        // childText gives an empty text for a missing child too, so the child itself is tested
        // first to tell "<absent>" from empty.
        QCOMPARE(n.child("ocrIndex") ? Xml::childText(n, "ocrIndex") : QStringLiteral("<absent>"), ocrIndex);
        QCOMPARE(n.child("ocrValue") ? Xml::childText(n, "ocrValue") : QStringLiteral("<absent>"), ocrValue);
    }

    // The expected names stand in sorted order, since accessibleNames sorts what it finds.
    void cardOptions_offerWhatOcrAllows_data()
    {
        QTest::addColumn<bool>("ocr");
        QTest::addColumn<QStringList>("names");
        QTest::addRow("without ocr") << false << QStringList{"CARD: Choose picture", "CARD: Delete image"};
        QTest::addRow("with ocr") << true
                                  << QStringList{"CARD: Card language", "CARD: Choose picture",
                                                 "CARD: Delete contact data", "CARD: Delete image"};
    }
    void cardOptions_offerWhatOcrAllows()
    {
        QFETCH(bool, ocr);
        QFETCH(QStringList, names);
        const XmlElement doc = lead(QStringLiteral("<field><id>card</id><type>card</type>%1%2</field>")
                                        .arg(caption("Card"), ocr ? "<ocr_check>true</ocr_check>" : ""));
        auto *f = show(new CardField(fieldOf(doc, QStringLiteral("card")), {}, {}));
        f->openOptionsCallout();
        QVERIFY(f->openCallout());
        QCOMPARE(accessibleNames(f->openCallout()), names);
    }

    // No index yet: the picker shows the first language and writes nothing until it is changed.
    void ocrPicker_writesOnChangeOnly()
    {
        // The lead has no head and so no default language, which leaves the field without an index
        // at the start.
        const XmlElement doc =
            lead(QStringLiteral("<field><id>card</id><type>card</type><ocr_check>true</ocr_check></field>"));
        const pugi::xml_node n = fieldOf(doc, QStringLiteral("card")).node();
        auto *f = show(new CardField(fieldOf(doc, QStringLiteral("card")), {}, {}));
        f->openOptionsCallout();
        PickerListTitle *p = f->ocrPicker();
        QVERIFY(p);
        QCOMPARE(p->selectedIndex(), 0);
        // German is the en-GB name of deu, the language at index 0, so the label shows a choice
        // that the lead does not hold yet.
        QCOMPARE(p->button()->label(), m.text(QStringLiteral("ocrLang")) + QStringLiteral(": German"));
        QVERIFY(!n.child("ocrIndex"));
        // A change writes both children: index 2 gives ocrIndex 2 and ocrValue fra, and the
        // button's label follows.
        p->setSelectedIndex(2);
        QCOMPARE(Xml::childText(n, "ocrIndex"), QStringLiteral("2"));
        QCOMPARE(Xml::childText(n, "ocrValue"), QStringLiteral("fra"));
        QCOMPARE(p->button()->label(), m.text(QStringLiteral("ocrLang")) + QStringLiteral(": French"));
        // A language without a name in the current language keeps its place, shown by its code.
        QCOMPARE(CardField::ocrLanguageLabels(m.ocrLanguages.node(), QStringLiteral("en-GB")),
                 (QStringList{"German", "English", "French", "rus"}));
        p->setSelectedIndex(3);
        QCOMPARE(Xml::childText(n, "ocrValue"), QStringLiteral("rus"));
        // Choosing a language must leave the callout open.
        QVERIFY(f->openCallout() && f->openCallout()->isOpen());
    }

    // An empty cardOrder leaves the key element out of the card. Each entry of the after column
    // reads "id.child=text".
    void deleteContactData_data()
    {
        QTest::addColumn<QString>("cardOrder");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("refreshes");
        // name, dd and radio share the card's key 1 and lose value and choice alike. other has key
        // 2 and free has none, so both keep their text.
        QTest::addRow("tied fields emptied, choices too")
            << "1" << QStringList{"name.value=",          "dd.value=",       "dd.selectedOptionIndex=",
                                  "dd.selectedOptionID=", "radio.value=",    "radio.selectedOptionID=",
                                  "other.value=keep",     "free.value=keep", "card.value="}
            << 1;
        // A missing key must not match the missing key of free, otherwise every field without a
        // key would be emptied. Nothing changes, so no refresh is due either.
        QTest::addRow("card without key erases nothing")
            << "" << QStringList{"name.value=Ada",        "dd.value=1",     "dd.selectedOptionIndex=1",
                                 "dd.selectedOptionID=b", "radio.value=0",  "radio.selectedOptionID=x",
                                 "other.value=keep",      "free.value=keep"}
            << 0;
    }
    void deleteContactData()
    {
        QFETCH(QString, cardOrder);
        QFETCH(QStringList, after);
        QFETCH(int, refreshes);
        const QString order = QStringLiteral("<bc_order_id>%1</bc_order_id>");
        // The two literals are filled separately: the first gets the card's key, the second the
        // keys 1 and 2. The name field sits in a group, so the erasing has to reach below the
        // direct children of the page.
        const XmlElement doc =
            lead(QStringLiteral("<field><id>card</id><type>card</type><ocr_check>true</ocr_check>%1</field>")
                     .arg(cardOrder.isEmpty() ? QString() : order.arg(cardOrder)) +
                 QStringLiteral(
                     "<group><field><id>name</id><type>TextInput</type><value>Ada</value>%1</field></group>"
                     "<field><id>dd</id><type>Dropdown</type><value>1</value>"
                     "<selectedOptionIndex>1</selectedOptionIndex><selectedOptionID>b</selectedOptionID>%1"
                     "</field>"
                     "<field><id>radio</id><type>RadioGroup</type><value>0</value>"
                     "<selectedOptionID>x</selectedOptionID>%1</field>"
                     "<field><id>other</id><type>TextInput</type><value>keep</value>%2</field>"
                     "<field><id>free</id><type>TextInput</type><value>keep</value></field>")
                     .arg(order.arg(1), order.arg(2)));
        m.currentLead = doc;
        int calls = 0;
        auto *f = show(new CardField(fieldOf(doc, QStringLiteral("card")), {}, [&] { ++calls; }));
        // The callout is opened first so that its closing can be observed; it must close even when
        // nothing was erased.
        f->openOptionsCallout();
        f->deleteContactData();
        QCOMPARE(calls, refreshes);
        QVERIFY(!f->openCallout());
        for (const QString &check : after) {
            // "dd.selectedOptionIndex=1" splits into the id dd and the child selectedOptionIndex.
            // The text is then rebuilt from the lead and compared as a whole, so a failure names
            // the field and the child.
            const QString id = check.section(u'.', 0, 0);
            const QString childName = check.section(u'.', 1).section(u'=', 0, 0);
            QCOMPARE(id + u'.' + childName + u'=' +
                         Xml::childText(fieldOf(doc, id).node(), childName.toUtf8().constData()),
                     check);
        }
    }

    // Every control of the photo field tells assistive tools its caption and what it does.
    void fotoField_buttonsNamed()
    {
        const XmlElement doc =
            lead(QStringLiteral("<field><id>p</id><type>foto</type>%1</field>").arg(caption("Photo")));
        auto *f = show(new FotoField(fieldOf(doc, QStringLiteral("p")), {}, {}));
        // Four buttons are found but only three are in the row, so one of the two that take a
        // photo lies outside it.
        QCOMPARE(accessibleNames(f), (QStringList{"PHOTO: Choose picture", "PHOTO: Delete image",
                                                  "PHOTO: Take photo", "PHOTO: Take photo"}));
        QCOMPARE(int(f->rowButtons().size()), 3);
        f->openDeleteCallout();
        QCOMPARE(accessibleNames(f->openCallout()), QStringList{"PHOTO: Delete image"});
    }

    void fotoField_previewTapTakesPhoto()
    {
        const XmlElement doc = lead(QStringLiteral("<field><id>p</id><type>foto</type></field>"));
        auto *f = show(new FotoField(fieldOf(doc, QStringLiteral("p")), {}, {}));
        // The fake camera is shared by all tests of this object, so the counter is cleared to
        // count this click alone.
        camera.requests = 0;
        QTest::mouseClick(f->cameraButton(), Qt::LeftButton, {}, f->cameraButton()->rect().center());
        QCOMPARE(camera.requests, 1);
    }

    // Deleting the picture empties the preview: the photo shows its camera icon, the card its sample card.
    void deleteImage_resetsPreview_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addRow("photo") << "foto";
        QTest::addRow("card") << "card";
    }
    void deleteImage_resetsPreview()
    {
        QFETCH(QString, type);
        const XmlElement doc = lead(QStringLiteral("<field><id>p</id><type>%1</type></field>").arg(type));
        const XmlElement element = fieldOf(doc, QStringLiteral("p"));
        // Both branches need one common type. Casting the first to PictureField lets the second
        // convert by itself.
        PictureField *f = type == QLatin1String("foto")
                              ? static_cast<PictureField *>(show(new FotoField(element, {}, {})))
                              : show(new CardField(element, {}, {}));
        const bool card = type == QLatin1String("card");
        // Before any picture is chosen the card already shows its sample as a loaded image, while
        // the photo has none.
        QCOMPARE(f->preview()->isLoaded(), card);
        picker.next = MediaOutcome::chosen(
            QStringLiteral(BOOTHWISE_BINARY_DIR "/tools/demo-server/sample/content/card-orientation-1.jpg"));
        QSignalSpy done(f->imageController(), &ImageController::finished);
        // The picture is processed through the event loop; wait only accepts a finished signal
        // that arrives while it is waiting.
        f->imageController()->browseImage();
        QVERIFY(done.wait(20000));
        QVERIFY(!f->preview()->sourceUrl().isEmpty());
        // The path is taken before the deletion, so the later check does not depend on the name
        // still being in the lead.
        const QString thumb =
            QDir(m.imageDirectory).filePath(Xml::childText(element.node(), "thumbFileName"));
        QVERIFY(QFile::exists(thumb));
        if (card)
            static_cast<CardField *>(f)->deleteImage();
        else
            static_cast<FotoField *>(f)->deleteImage();
        QVERIFY(!QFile::exists(thumb));
        QVERIFY(f->preview()->sourceUrl().isEmpty());
        // The preview is back in its first state: loaded for the card, not loaded for the photo.
        QCOMPARE(f->preview()->isLoaded(), card);
    }

    void formPage_buildsPictureFields()
    {
        const XmlElement doc = lead(QStringLiteral("<field><id>p</id><type>foto</type></field>"
                                                   "<field><id>c</id><type>card</type></field>"));
        int refreshes = 0;
        // The last argument is the page's refresh callback, which the page has to hand on to the
        // fields it builds.
        PageProbe page(doc, nullptr, 0, {}, [&] { ++refreshes; });
        page.startForm();
        QWidget parent;
        FormField *foto = page.getFormElement(fieldOf(doc, QStringLiteral("p")).node(), &parent);
        FormField *card = page.getFormElement(fieldOf(doc, QStringLiteral("c")).node(), &parent);
        QVERIFY(qobject_cast<FotoField *>(foto));
        QVERIFY(qobject_cast<CardField *>(card));
        // The page's refresh reaches the picture pipeline.
        foto->ensureInitialized();
        // One refresh is expected although the field never had a picture.
        static_cast<FotoField *>(foto)->imageController()->deleteExistingImages();
        QCOMPARE(refreshes, 1);
        // A widget deleted before its parent removes itself from the parent's children, so nothing
        // is deleted twice.
        delete foto;
        delete card;
    }
};

// The tests show widgets, so they need a main function that creates a QApplication.
QTEST_MAIN(TestMediaFields)
#include "tst_mediafields.moc"
