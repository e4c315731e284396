// The end pages as the user meets them in the editors: the status and the failures with their jump, the
// upload of the lead against the stand-in server, the new lead, customer mode and a confirmed lead.
#include "Model.h"
#include "Theme.h"
#include "components/fields/editor/TextInputField.h"
#include "components/pages/FormEndPage.h"
#include "components/pages/FormEndPageCustomer.h"
#include "components/pages/FormEndPagePhone.h"
#include "components/pages/FormPage.h"
#include "components/popups/NoEditPopup.h"
#include "components/popups/ServicePopup.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/LayoutGroup.h"
#include "kit/List.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PopUpManager.h"
#include "kit/Screen.h"
#include "kit/ScreenNavigator.h"
#include "kit/TextInput.h"
#include "platform/AtomicFile.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "screens/Editor.h"
#include "screens/EditorPhone.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <memory>

namespace {
QString name(const QString &text)
{
    return QStringLiteral("<name><lang lang=\"en-GB\" value=\"%1\"/></name>").arg(text);
}

QString page(const QString &title, const QString &fields)
{
    return QStringLiteral("<page>%1<group><col>%2</col></group></page>").arg(name(title), fields);
}

QString input(const QString &id, const QString &extra = QString())
{
    return QStringLiteral("<field><id>%1</id><type>TextInput</type>%2%3</field>").arg(id, name(id), extra);
}

const QString MANDATORY = QStringLiteral("<mandatory>standard</mandatory>");
const QString MEMBER = MANDATORY + QStringLiteral("<mandatory_group>grp</mandatory_group>");

// Page 0: a note and a radio group whose second option (chosen) switches the group "grp" on; page 1: the
// mandatory "m"; pages 2 and 3: the group's members. Left empty, it fails "m" (page 1) and "grp" (page 2,
// its first member's page). The end page is page 4.
QString sheet()
{
    const QString parent = QStringLiteral(
        "<field><id>p</id><type>RadioGroup</type>%1<mandatory_group_parent>grp</mandatory_group_parent>"
        "<options><option><id>o0</id>%2</option><option><id>o1</id>%3"
        "<mandatory_group_parent_option>grp</mandatory_group_parent_option></option></options>"
        "<value>1</value></field>");
    return QStringLiteral("<sheet><sheetName>End</sheetName><cat>") + name("C") +
           page("P0", input("note") + parent.arg(name("p"), name("No"), name("Yes"))) +
           page("P1", input("m", MANDATORY)) + page("P2", input("g1", MEMBER)) +
           page("P3", input("g2", MEMBER)) + QStringLiteral("</cat></sheet>");
}
constexpr int END_PAGE = 4;

// The editor layout page as the configuration brings it.
const char *EDITOR_LAYOUT = "<page><type>editor</type><end_page/></page>";

pugi::xml_node field(const XmlElement &lead, const char *id)
{
    return Xml::findDescendant(lead.node(), "field", "id", QLatin1String(id));
}
} // namespace

class TstEndPage : public QObject
{
    Q_OBJECT
    DemoServer server;
    std::unique_ptr<QWidget> stage;
    QPointer<ScreenNavigator> nav;
    std::unique_ptr<Theme> theme;
    Model &m = Model::getInstance();
    ServiceController &sc = ServiceController::getInstance();
    StorageController &storage() { return StorageController::getInstance(); }

    void useDevice(bool phone)
    {
        m.theme = nullptr;
        theme.reset();
        m.isPhone = phone;
        Runtime::getInstance().setStageSize(phone ? QSize(1242, 2688) : QSize(2048, 1536));
        Runtime::getInstance().setScreenDpi(phone ? 458 : 264);
        theme = std::make_unique<Theme>(true);
        m.theme = theme.get();
    }

    // The inner navigator of the shells with the screens the end pages lead to.
    void buildNavigator(bool phone)
    {
        delete nav;
        nav = new ScreenNavigator(stage.get());
        nav->setTransitionDuration(0);
        nav->setGeometry(stage->rect());
        nav->QWidget::show();
        const QVariantMap props{
            {QStringLiteral("data"), QVariant::fromValue(XmlElement::parse(QByteArray(EDITOR_LAYOUT)))}};
        if (phone)
            nav->addScreen<EditorPhone>(QStringLiteral("editor"), props);
        else
            nav->addScreen<Editor>(QStringLiteral("editor"), props);
        nav->addScreen<Screen>(QStringLiteral("home"));
        m.nav = nav;
    }

    // A new lead from the sheet, with `answers` written into its fields, and the editor shown on it.
    EditorBase *openLead(bool phone, const QList<QPair<const char *, QString>> &answers = {})
    {
        buildNavigator(phone);
        storage().createNewLead();
        if (!m.hasOpenLead())
            return nullptr;
        for (const auto &[id, value] : answers)
            Xml::setChildText(field(m.currentLead, id), "value", value);
        return showEditor();
    }
    EditorBase *showEditor()
    {
        nav->show(QStringLiteral("editor"));
        auto *editor = qobject_cast<EditorBase *>(nav->activeScreen());
        if (!editor || !QTest::qWaitFor([&] { return editor->initialized; }, 5000))
            return nullptr;
        return editor;
    }
    static QList<QPair<const char *, QString>> complete()
    {
        return {{"m", QStringLiteral("ab")},
                {"g1", QStringLiteral("cd")},
                {"note", QStringLiteral("Björn & Co")}};
    }
    // Goes to the end page and waits for its update.
    FormEndPage *toEnd(EditorBase *editor)
    {
        auto *end = qobject_cast<FormEndPage *>(editor->pages.value(END_PAGE).data());
        if (!end)
            return nullptr;
        bool updated = false;
        const auto c = connect(end, &FormEndPage::validated, this, [&] { updated = true; });
        editor->container()->scrollToPage(END_PAGE, 0);
        const bool ok = QTest::qWaitFor([&] { return updated && end->active; }, 5000);
        disconnect(c);
        return ok ? end : nullptr;
    }
    QString leadFileText(const QString &id)
    {
        return TestEnv::readFile(QDir(m.leadDirectory).filePath(id + QStringLiteral(".xml")));
    }
    int posts(const QString &endpoint, qint64 since)
    {
        int n = 0;
        for (const DemoServer::Request &r : server.requests(since))
            n += r.path.endsWith(endpoint) ? 1 : 0;
        return n;
    }
    bool waitUploadEnd()
    {
        return QTest::qWaitFor(
            [&] { return !sc.uploading && (!sc.popup()->isShown() || sc.popup()->hasOkButton()); }, 20000);
    }
    QString selectedId()
    {
        return m.leads->inRange(m.leadSelected()) ? m.leads->at(m.leadSelected()).id : QString();
    }
    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        stage = std::make_unique<QWidget>();
        stage->resize(1242, 1800);
        stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));
        PopUpManager::setRoot(stage.get());
        sc.reportStorageFailures();
    }
    void init()
    {
        delete nav;
        QVERIFY(AppState::reset());
        QVERIFY(server.reset());
        useDevice(false);
        m.local = TestEnv::keyLocalization({QStringLiteral("leadStatus"), QStringLiteral("statusValidated"),
                                            QStringLiteral("statusIncomplete"), QStringLiteral("actions"),
                                            QStringLiteral("upload"), QStringLiteral("uploadCustomer"),
                                            QStringLiteral("newLead"), QStringLiteral("statusIncompleteText"),
                                            QStringLiteral("page"), QStringLiteral("error"),
                                            QStringLiteral("disasterMessage")});
        m.serverURL = server.baseUrl();
        m.sheets->setItems({XmlElement::parse(sheet().toUtf8())});
        m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        m.password = Digest::sha256HexUtf8(DemoServer::samplePassword());
        sc.uploadStepPause = 0;
    }
    void cleanup()
    {
        AtomicFile::setFailAfterBytesForTests(-1);
        waitUploadEnd();
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        if (nav)
            nav->clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void cleanupTestCase()
    {
        delete nav;
        PopUpManager::setRoot(nullptr);
        stage.reset();
        m.theme = nullptr;
    }

    void outcomes_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("pageClass");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("uploadLabel");
        QTest::newRow("tablet, complete")
            << false << false << true << "FormEndPage" << QStringList{} << "[UPLOAD]";
        QTest::newRow("tablet, incomplete") << false << false << false << "FormEndPage"
                                            << QStringList{"m|[page]: P1", "grp|[page]: P2"} << "[UPLOAD]";
        QTest::newRow("customer mode, complete")
            << false << true << true << "FormEndPageCustomer" << QStringList{} << "[UPLOADCUSTOMER]";
        QTest::newRow("customer mode, incomplete")
            << false << true << false << "FormEndPageCustomer"
            << QStringList{"m|[page]: P1", "grp|[page]: P2"} << "[UPLOADCUSTOMER]";
        QTest::newRow("phone, complete")
            << true << false << true << "FormEndPagePhone" << QStringList{} << "[UPLOAD]";
        QTest::newRow("phone, incomplete") << true << false << false << "FormEndPagePhone"
                                           << QStringList{"m|[page]: P1", "grp|[page]: P2"} << "[UPLOAD]";
    }
    void outcomes()
    {
        QFETCH(bool, phone);
        QFETCH(bool, customer);
        QFETCH(bool, filled);
        QFETCH(QString, pageClass);
        QFETCH(QStringList, rows);
        QFETCH(QString, uploadLabel);
        useDevice(phone);
        m.customerMode = customer;
        stage->resize(phone ? QSize(900, 1800) : QSize(1600, 1100));
        EditorBase *editor = openLead(phone, filled ? complete() : QList<QPair<const char *, QString>>{});
        QVERIFY(editor);
        FormEndPage *end = toEnd(editor);
        QVERIFY(end);
        QCOMPARE(QString::fromLatin1(end->metaObject()->className()), pageClass);

        QCOMPARE(end->completeGroup->isVisibleTo(end), filled);
        QCOMPARE(end->incompleteGroup->isVisibleTo(end), !filled);
        QCOMPARE(end->isUploadArmed(), filled);
        QCOMPARE(Kit::alpha(end->uploadButtonGroup), filled ? 1.0 : 0.5);
        QCOMPARE(m.leads->at(m.leadSelected()).status,
                 filled ? Model::LEAD_STATUS_LOCAL : Model::LEAD_STATUS_INCOMPLETE);
        QStringList shown;
        for (int i = 0; i < end->list->itemCount(); ++i) {
            const QVariantMap row = end->list->itemAt(i).toMap();
            shown << row.value(QStringLiteral("name")).toString() + u'|' +
                         row.value(QStringLiteral("page")).toString();
        }
        QCOMPARE(shown, rows);
        if (!filled)
            QCOMPARE(end->incompleteText->text(), QStringLiteral("[statusIncompleteText]"));
        QCOMPARE(end->uploadButton->label(), uploadLabel);
        QCOMPARE(end->newButton.isNull(), customer);
        if (!customer) {
            QCOMPARE(end->newButton->label(), QStringLiteral("[NEWLEAD]"));
            QVERIFY(end->isNewLeadArmed());
        }
        // The buttons go by their labels, the failure list by its heading, its rows by their failure.
        for (Button *b : end->findChildren<Button *>()) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(!b->label().isEmpty());
            QCOMPARE(a->text(QAccessible::Name), b->label());
            QCOMPARE(a->role(), QAccessible::Button);
        }
        QVERIFY(!QAccessible::queryAccessibleInterface(end->list)->text(QAccessible::Name).isEmpty());

        // The columns: side by side and filling the page on tablets, one above the other on phones.
        const int g = m.GRID_UNIT;
        const QRect c1(end->col1->mapTo(end, QPoint()), end->col1->size());
        const QRect c2(end->col2->mapTo(end, QPoint()), end->col2->size());
        if (phone) {
            QCOMPARE(c1.width(), end->width() - 2 * g);
            QCOMPARE(c2.width(), c1.width());
            QVERIFY(c2.top() >= c1.bottom() + g);
        } else {
            QCOMPARE(c1.width(), (end->width() - 6 * g) / 2);
            QCOMPARE(c2.left() - c1.right() - 1, 2 * g);
            QCOMPARE(c1.top(), c2.top());
        }
    }

    // Beside the current page the end page is built but not yet updated: its headlines, a dimmed upload
    // without a handler and an armed new lead; the status shows once the user scrolls onto it.
    void neighbourEndPage_showsOnlyItsHeadlines()
    {
        EditorBase *editor = openLead(false, complete());
        QVERIFY(editor);
        editor->container()->scrollToPage(END_PAGE - 1, 0);
        auto *end = qobject_cast<FormEndPage *>(editor->pages.value(END_PAGE).data());
        QVERIFY(end);
        QTRY_VERIFY(end->active);
        QVERIFY(!end->completeGroup->isVisibleTo(end));
        QVERIFY(!end->incompleteGroup->isVisibleTo(end));
        QCOMPARE(Kit::alpha(end->uploadButtonGroup), 0.5);
        QVERIFY(!end->isUploadArmed());
        QVERIFY(end->isNewLeadArmed());
        QVERIFY(toEnd(editor));
        QVERIFY(end->completeGroup->isVisibleTo(end));
        QVERIFY(end->isUploadArmed());
    }

    // The dimmed upload of an incomplete lead does nothing; once the failing fields are filled in and the
    // user comes back, the lead is complete and the upload is armed.
    void incompleteLead_uploadDoesNothing_untilFilledIn()
    {
        EditorBase *editor = openLead(false);
        QVERIFY(editor);
        FormEndPage *end = toEnd(editor);
        QVERIFY(end);
        const qint64 since = server.lastSeq();
        tap(end->uploadButton);
        QTest::qWait(200);
        QVERIFY(!sc.popup()->isShown());
        QCOMPARE(nav->activeScreen(), editor);
        QCOMPARE(posts(QStringLiteral("get_lead.php"), since), 0);

        editor->container()->scrollToPage(1, 0);
        auto *p1 = qobject_cast<FormPage *>(editor->pages[1].data());
        QTRY_VERIFY(p1->active);
        auto *f = qobject_cast<TextInputField *>(p1->fields.first().data());
        QTRY_VERIFY(f && f->input);
        f->input->setText(QStringLiteral("ab"));
        Xml::setChildText(field(m.currentLead, "g2"), "value", QStringLiteral("xy"));
        end = toEnd(editor);
        QVERIFY(end);
        QVERIFY(end->completeGroup->isVisibleTo(end));
        QVERIFY(!end->incompleteGroup->isVisibleTo(end));
        QVERIFY(end->isUploadArmed());
        QCOMPARE(Kit::alpha(end->uploadButtonGroup), 1.0);
    }

    void failureRow_jumpsToItsPage_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("page");
        QTest::newRow("a field's failure") << false << 0 << 1;
        QTest::newRow("a group's failure goes to its first member's page") << false << 1 << 2;
        QTest::newRow("phone, a group's failure") << true << 1 << 2;
    }
    void failureRow_jumpsToItsPage()
    {
        QFETCH(bool, phone);
        QFETCH(int, row);
        QFETCH(int, page);
        useDevice(phone);
        EditorBase *editor = openLead(phone);
        QVERIFY(editor);
        FormEndPage *end = toEnd(editor);
        QVERIFY(end);
        QCOMPARE(end->list->itemCount(), 2);
        // The rows stand once the page has laid its column out.
        QTRY_COMPARE(end->list->height(), end->list->sizeHint().height());
        QVERIFY(end->list->height() >= end->list->itemRect(1).bottom());
        QTest::mouseClick(end->list, Qt::LeftButton, {}, end->list->itemRect(row).center());
        QTRY_COMPARE(Xml::childText(m.currentLead.node(), "selectedPageIndex"), QString::number(page));
        QCOMPARE(editor->container()->pageIndex(), page);
        QVERIFY(editor->pages[page]->active);
        QVERIFY(!editor->pages[END_PAGE]->active);
    }

    void upload_reachesTheServer_andGoesHome_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("tablet") << false;
        QTest::newRow("phone") << true;
    }
    // Two quick taps: one upload and one screen change. The server gets the lead with its answers, and the
    // confirmed lead leaves the list.
    void upload_reachesTheServer_andGoesHome()
    {
        QFETCH(bool, phone);
        useDevice(phone);
        EditorBase *editor = openLead(phone, complete());
        QVERIFY(editor);
        const QString id = selectedId();
        FormEndPage *end = toEnd(editor);
        QVERIFY(end && end->isUploadArmed());
        int homes = 0;
        connect(nav, &ScreenNavigator::changed, this,
                [&] { homes += nav->activeScreenID() == QLatin1String("home") ? 1 : 0; });
        const qint64 since = server.lastSeq();
        tap(end->uploadButton);
        tap(end->uploadButton);
        // Written before it travels.
        QVERIFY(leadFileText(id).contains(QStringLiteral("Björn &amp; Co")));
        QTRY_COMPARE(nav->activeScreenID(), QStringLiteral("home"));
        QVERIFY(waitUploadEnd());
        QVERIFY2(!sc.popup()->hasOkButton(), qPrintable(sc.popup()->subline()));
        QCOMPARE(posts(QStringLiteral("get_lead.php"), since), 1);
        QCOMPARE(homes, 1);
        const QString received = TestEnv::readFile(
            QDir(server.storeDir()).filePath(QStringLiteral("leads/") + id + QStringLiteral(".xml")));
        QVERIFY(received.contains(QStringLiteral("Björn &amp; Co")));
        for (const LeadReference &ref : *m.leads)
            QVERIFY(ref.id != id);
    }

    // In customer mode a refused upload closes the lead: what the visitor entered is in its file, because
    // the page wrote it before the upload began.
    void customerMode_failedUpload_keepsTheAnswers()
    {
        m.customerMode = true;
        EditorBase *editor = openLead(false, complete());
        QVERIFY(editor);
        const QString id = selectedId();
        QVERIFY(!leadFileText(id).contains(QStringLiteral("Björn")));
        FormEndPage *end = toEnd(editor);
        QVERIFY(qobject_cast<FormEndPageCustomer *>(end));
        QVERIFY(server.setFault(QStringLiteral("get_lead.php"), QStringLiteral("wrong_md5")));
        tap(end->uploadButton);
        QTRY_COMPARE(nav->activeScreenID(), QStringLiteral("home"));
        QVERIFY(waitUploadEnd());
        QVERIFY(sc.popup()->hasOkButton());
        const QString text = leadFileText(id);
        QVERIFY(text.contains(QStringLiteral("Björn &amp; Co")));
        QVERIFY(text.contains(QStringLiteral("<value>ab</value>")));
        bool listed = false;
        for (const LeadReference &ref : *m.leads)
            listed = listed || (ref.id == id && ref.status == Model::LEAD_STATUS_LOCAL);
        QVERIFY(listed);
    }

    // A lead that cannot be written is not uploaded: the user is told, the editor stays, the upload stays
    // armed for another try.
    void unwritableLead_isNotUploaded()
    {
        EditorBase *editor = openLead(false, complete());
        QVERIFY(editor);
        FormEndPage *end = toEnd(editor);
        QVERIFY(end);
        const qint64 since = server.lastSeq();
        AtomicFile::setFailAfterBytesForTests(10);
        tap(end->uploadButton);
        QTest::qWait(200);
        QVERIFY(sc.popup()->hasOkButton());
        QCOMPARE(sc.popup()->subline(), StorageController::LEAD_NOT_SAVED);
        QCOMPARE(posts(QStringLiteral("get_lead.php"), since), 0);
        QCOMPARE(nav->activeScreen(), editor);
        QVERIFY(end->isUploadArmed());
    }

    // A lead whose document the server confirmed is not to be edited, in customer mode too; its status stays
    // confirmed, so its upload sends no document again.
    void confirmedLead_inCustomerMode_isNeverPostedAgain()
    {
        m.customerMode = true;
        buildNavigator(false);
        storage().createNewLead();
        for (const auto &[id, value] : complete())
            Xml::setChildText(field(m.currentLead, id), "value", value);
        LeadReference ref = m.leads->at(m.leadSelected());
        ref.status = Model::LEAD_STATUS_XML_VERIFIED;
        m.leads->replace(m.leadSelected(), ref);
        QVERIFY(storage().saveStatus());
        EditorBase *editor = showEditor();
        QVERIFY(editor);
        bool noEdit = false;
        for (QWidget *p : PopUpManager::popUps())
            noEdit = noEdit || qobject_cast<NoEditPopup *>(p);
        QVERIFY(noEdit);
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);

        FormEndPage *end = toEnd(editor);
        QVERIFY(end);
        QCOMPARE(m.leads->at(m.leadSelected()).status, Model::LEAD_STATUS_XML_VERIFIED);
        const qint64 since = server.lastSeq();
        tap(end->uploadButton);
        QVERIFY(waitUploadEnd());
        QCOMPARE(posts(QStringLiteral("get_lead.php"), since), 0);
        for (const LeadReference &r : *m.leads)
            QVERIFY(r.id != ref.id || r.status != Model::LEAD_STATUS_LOCAL);
    }

    void newLead_opensInAFreshEditor_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("tablet") << false;
        QTest::newRow("phone") << true;
    }
    // The new lead's editor is built after the tap's handler has returned; the old editor leaves for good.
    void newLead_opensInAFreshEditor()
    {
        QFETCH(bool, phone);
        useDevice(phone);
        EditorBase *first = openLead(phone, {{"note", QStringLiteral("first lead")}});
        QVERIFY(first);
        const QString firstId = selectedId();
        FormEndPage *end = toEnd(first);
        QVERIFY(end);
        QPointer<EditorBase> old(first);
        tap(end->newButton);
        // The handler has returned and nothing was rebuilt under it.
        QCOMPARE(nav->activeScreen(), old.data());
        QVERIFY(!old.isNull());
        QTRY_VERIFY(nav->activeScreen() != old.data());
        auto *second = qobject_cast<EditorBase *>(nav->activeScreen());
        QVERIFY(second);
        QTRY_VERIFY(second->initialized);
        QCOMPARE(m.leads->size(), 2);
        QVERIFY(selectedId() != firstId);
        QCOMPARE(second->leadId(), selectedId());
        QCOMPARE(second->container()->pageIndex(), 0);
        // The first lead is in its file, the new one does not carry its page.
        QVERIFY(leadFileText(firstId).contains(QStringLiteral("first lead")));
        QVERIFY(leadFileText(firstId).contains(QStringLiteral("<selectedPageIndex>4</selectedPageIndex>")));
        QVERIFY(Xml::childText(m.currentLead.node(), "selectedPageIndex") != QLatin1String("4"));
        QTRY_VERIFY(old.isNull());
    }

    // While the data is broken every tap on the new-lead button shows the recovery message; no lead is made.
    void newLead_whileDisasterStruck_showsTheRecoveryMessage()
    {
        EditorBase *editor = openLead(false);
        QVERIFY(editor);
        FormEndPage *end = toEnd(editor);
        QVERIFY(end);
        m.disasterStruck = true;
        for (int i = 0; i < 2; ++i) {
            tap(end->newButton);
            QCoreApplication::processEvents();
            QList<ServicePopup *> shown;
            for (QWidget *p : PopUpManager::popUps())
                if (auto *s = qobject_cast<ServicePopup *>(p); s && s->isShown())
                    shown << s;
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first()->headline(), QStringLiteral("[error]"));
            QCOMPARE(shown.first()->subline(), QStringLiteral("[disasterMessage]"));
            shown.first()->pressOk();
            QTest::qWait(50);
        }
        QCOMPARE(m.leads->size(), 1);
        QCOMPARE(nav->activeScreen(), editor);
        QVERIFY(end->isNewLeadArmed());
    }

    // A failure list longer than the page scrolls with the page.
    void longFailureList_scrollsThePage()
    {
        QString fields;
        for (int i = 0; i < 30; ++i)
            fields += input(QStringLiteral("f%1").arg(i), MANDATORY);
        m.sheets->setItems({XmlElement::parse((QStringLiteral("<sheet><cat>") + name("C") +
                                               page("P0", fields) + QStringLiteral("</cat></sheet>"))
                                                  .toUtf8())});
        useDevice(true);
        buildNavigator(true);
        storage().createNewLead();
        EditorBase *editor = showEditor();
        QVERIFY(editor);
        auto *end = qobject_cast<FormEndPage *>(editor->pages.value(1).data());
        QVERIFY(end);
        editor->container()->scrollToPage(1, 0);
        QTRY_COMPARE(end->results.size(), 30);
        QCOMPARE(end->list->itemCount(), 30);
        QTRY_COMPARE(end->list->height(), end->list->sizeHint().height());
        // Every row is in the page, which scrolls to show them.
        QVERIFY(end->maxVerticalScrollPosition() > 0);
        QTRY_VERIFY(end->list->mapTo(end->content(), QPoint(0, end->list->height())).y() <=
                    end->content()->height());
    }
};

QTEST_MAIN(TstEndPage)
#include "tst_endpage.moc"
