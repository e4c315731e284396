/*
 * Exercises the login of ServiceController end to end: the lookup that yields the customer's
 * server address, the configuration request sent there, and the step that applies the XML reply to
 * the shared Model. Many tests skip the network and pass a parsed reply straight to
 * getConfigResult, then read the model, popup, log or signals. Others call login(), which starts
 * getServer and waits for its outcome, over either a scripted FakeNetwork or a local DemoServer.
 * The controller, model and store are singletons that outlive a test, so init() resets them before
 * each run, and tests of a restart reopen the store and load it again.
 */
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/Http.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/FakeNetwork.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {
// A reply without sheets is refused, so this pair is what makes the replies built by reply()
// acceptable.
const char *SHEETS =
    "<sheets><sheet><sheetName>A</sheetName></sheet><sheet><sheetName>B</sheetName></sheet></sheets>";
// German comes first although its lang_id is 2, so selecting by position and selecting by lang_id
// give different results: position 0 is de-DE, position 1 is en-GB.
const char *LANGS = R"(<languages><language lang="de-DE" name="Deutsch" lang_id="2"/>)"
                    R"(<language lang="en-GB" name="English" lang_id="1"/></languages>)";
const char *COLORS = "<styles><colors><COLOR_EDITOR_ICON>#112233</COLOR_EDITOR_ICON></colors></styles>";
const char *LAYOUT = "<layout><page><type>home</type></page></layout>";
// The login text exists in both languages with different wording, which lets a test see from the
// text alone which language is active.
const char *LOCAL =
    R"(<localization><login><res lang="en-GB">Sign in</res><res lang="de-DE">Anmelden</res></login>)"
    R"(<error><res lang="en-GB">Oops</res></error></localization>)";

// Wraps a configuration fragment in a complete reply. The fragment is inserted as markup without
// escaping, so a caller can pass several elements, a repeated element or nothing, but has to
// escape special characters in texts itself.
XmlElement reply(const QString &config, const QString &sheets = QLatin1String(SHEETS))
{
    return XmlElement::parse(QStringLiteral("<reply>") + sheets + QStringLiteral("<config>") + config +
                             QStringLiteral("</config></reply>"));
}

// Holds one of each part that is compared by digest: languages, colours, layout and localisation.
QString fullConfig()
{
    return QLatin1String(LANGS) + QLatin1String(COLORS) + QLatin1String(LAYOUT) + QLatin1String(LOCAL);
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name, and init() runs again before each row, so rows don't inherit model state from one
// another.
class TestServiceConfig : public QObject
{
    Q_OBJECT
    FakeNetwork *net = nullptr;

    // Both references are bound when the test object is built, which is before initTestCase()
    // calls TestEnv::isolate(). They stay valid throughout because they refer to process-wide
    // instances.
    Model &m = Model::getInstance();
    ServiceController &sc = ServiceController::getInstance();

    // The model as a device without any configuration holds it (before the store is read on a restart).
    void resetModel()
    {
        m.sheets->clear();
        m.languages->clear();
        m.users->clear();
        m.setLang(-1, false);
        m.colors = {};
        m.layout = {};
        m.ocrLanguages = {};
        m.writeDefaultLocalization();
        m.requireScreenRefresh = false;
        m.debug = m.sendAPIData = m.dbEnabled = m.sendContentEnabled = m.customerModeEnabled =
            m.multimediaMode = false;
        // Sending images is the one switch that starts on. This agrees with how a reply is read,
        // where only the exact word "false" turns it off.
        m.sendImages = true;
        m.customerModeTimer1 = m.customerModeTimer2 = 10;
        // Customer, user and password are left untouched here. firstLogin_appliesAndStoresConfig
        // logs in a second time after this reset without setting them again.
        m.customerModePassword = m.uploadPass = m.deletePass = m.deleteLeadPass = QString();
        m.serverURL = QString();
    }

    // Drives one getServer to its end (an error popup, or the hand-over to the content update).
    bool login(int *contentUpdates = nullptr)
    {
        // The spy has to exist before getServer() runs, otherwise a signal emitted early would be
        // missed and the wait would run into its timeout.
        QSignalSpy started(&sc, &ServiceController::contentUpdateRequested);
        sc.getServer();
        // Turns false only if neither outcome shows up within 10 seconds. True means the login
        // ended, not that it succeeded, so callers look at the signal count or the popup to tell
        // the two apart.
        const bool ended =
            QTest::qWaitFor([&] { return started.size() > 0 || sc.popup()->hasOkButton(); }, 10000);
        // The count covers this one login and overwrites the caller's value instead of adding to
        // it. A caller can therefore reuse its variable for a second login and expect 1 again.
        if (contentUpdates)
            *contentUpdates = int(started.size());
        return ended;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
        // The configuration request carries this value as its version parameter, and
        // lookupReply_decidesWhatFollows compares the whole query, so changing it here means
        // changing it there.
        m.appVersion = QStringLiteral("2.0.0");
        // Created once and emptied before each run. It takes effect only in tests that hand it to
        // Http through setManager().
        net = new FakeNetwork(this);
    }

    void init()
    {
        // If this check fails, Qt Test skips the test function, so no test runs on state left over
        // from the one before.
        QVERIFY(AppState::reset());
        m.setLang(-1, false); // no language chosen
        // Tests index the recorded requests from 0 and compare their number, so entries of an
        // earlier row would shift both.
        net->requests.clear();
        // Handlers are lambdas that capture local variables of their test by reference. Those
        // variables are gone once the test returns, so the old handler must not be called again.
        net->handler = {};
    }

    // ---- applying a reply

    void switches_takeOnlyTheirExactWord_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("expected");
        // These six switches share one rule: exactly one element whose trimmed text is "true"
        // turns the switch on, and everything else turns it off.
        const QList<std::pair<const char *, const char *>> onWords{
            {"enabled_debug", "debug"},
            {"send_api_data", "sendAPIData"},
            {"enabled_local_db", "dbEnabled"},
            {"enabled_send_content", "sendContentEnabled"},
            {"customer_mode", "customerModeEnabled"},
            {"multimedia_mode", "multimediaMode"}};
        for (const auto &[element, member] : onWords) {
            const QString e = QLatin1String(element);
            auto row = [&](const char *label, const QString &config, bool expected) {
                QTest::addRow("%s %s", element, label) << config << QString::fromLatin1(member) << expected;
            };
            row("true", u'<' + e + QStringLiteral(">true</") + e + u'>', true);
            // Surrounding blanks and line feeds are trimmed before the comparison, while the
            // letter case is not evened out, as the TRUE row shows.
            row("blanks around", u'<' + e + QStringLiteral(">  true\n</") + e + u'>', true);
            row("TRUE", u'<' + e + QStringLiteral(">TRUE</") + e + u'>', false);
            row("1", u'<' + e + QStringLiteral(">1</") + e + u'>', false);
            // A repeated element doesn't count as "true", even though both copies say so.
            row("twice",
                u'<' + e + QStringLiteral(">true</") + e + QStringLiteral("><") + e +
                    QStringLiteral(">true</") + e + u'>',
                false);
            // A missing element switches off instead of keeping the held value. In this respect
            // the switches differ from the password and timers tested further down.
            row("absent", QString(), false);
        }
        // This switch works the other way round: one element with exactly "false" turns it off.
        // Other spellings, an empty text, a repeated element and a missing element all turn it on.
        QTest::addRow("send_images false") << "<send_images>false</send_images>"
                                           << "sendImages" << false;
        QTest::addRow("send_images FALSE") << "<send_images>FALSE</send_images>"
                                           << "sendImages" << true;
        QTest::addRow("send_images empty") << "<send_images></send_images>"
                                           << "sendImages" << true;
        QTest::addRow("send_images no") << "<send_images>no</send_images>"
                                        << "sendImages" << true;
        QTest::addRow("send_images twice")
            << "<send_images>false</send_images><send_images>false</send_images>"
            << "sendImages" << true;
        QTest::addRow("send_images absent") << QString() << "sendImages" << true;
    }
    void switches_takeOnlyTheirExactWord()
    {
        QFETCH(QString, config);
        QFETCH(QString, member);
        QFETCH(bool, expected);
        // Every switch starts opposite to the expected value, so that a switch left alone fails.
        m.debug = m.sendAPIData = m.dbEnabled = m.sendContentEnabled = m.customerModeEnabled =
            m.multimediaMode = m.sendImages = !expected;
        // The reply is applied before the call returns, so the model can be read right after it
        // without waiting.
        sc.getConfigResult(reply(config));
        // Maps the member name in the row to its current value. A name missing from this table
        // reads as false, so a new switch needs an entry here as well as its rows.
        const QHash<QString, bool> values{{"debug", m.debug},
                                          {"sendAPIData", m.sendAPIData},
                                          {"dbEnabled", m.dbEnabled},
                                          {"sendContentEnabled", m.sendContentEnabled},
                                          {"customerModeEnabled", m.customerModeEnabled},
                                          {"multimediaMode", m.multimediaMode},
                                          {"sendImages", m.sendImages}};
        QCOMPARE(values.value(member), expected);
    }

    void values_takenWhenPresentKeptWhenAbsent_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("password");
        QTest::addColumn<double>("timer1");
        QTest::addColumn<double>("timer2");
        // The 10.0 for both timers is the value after the reset in init(), while "held" is set by
        // the test itself before the reply is applied.
        QTest::addRow("absent keeps") << QString() << "held" << 10.0 << 10.0;
        QTest::addRow("present")
            << "<customer_mode_pw>neu</customer_mode_pw><customer_mode_timer_1>30</customer_mode_timer_1>"
               "<customer_mode_timer_2>2.5</customer_mode_timer_2>"
            << "neu" << 30.0 << 2.5;
        // An element that is present but empty still counts as given: the password becomes empty
        // and the timers become 0. A text of blanks only is trimmed and treated alike.
        QTest::addRow("empty texts") << "<customer_mode_pw/><customer_mode_timer_1></customer_mode_timer_1>"
                                        "<customer_mode_timer_2>  </customer_mode_timer_2>"
                                     << "" << 0.0 << 0.0;
        // The fields are independent. Only the first timer is in the reply, so it goes to 45 while
        // the password stays "held" and the second timer stays at 10.
        QTest::addRow("blanks around number") << "<customer_mode_timer_1>  45 </customer_mode_timer_1>"
                                              << "held" << 45.0 << 10.0;
        // Text that isn't a number as a whole is dropped and the old value stays. "5s" is not read
        // as 5, and "ten" does not become 0 as an empty text would.
        QTest::addRow("no number keeps") << "<customer_mode_timer_1>ten</customer_mode_timer_1>"
                                            "<customer_mode_timer_2>5s</customer_mode_timer_2>"
                                         << "held" << 10.0 << 10.0;
    }
    void values_takenWhenPresentKeptWhenAbsent()
    {
        QFETCH(QString, config);
        // A value other than empty is needed here, because otherwise keeping the password and
        // clearing it would look the same.
        m.customerModePassword = QStringLiteral("held");
        sc.getConfigResult(reply(config));
        QTEST(m.customerModePassword, "password");
        QTEST(m.customerModeTimer1, "timer1");
        QTEST(m.customerModeTimer2, "timer2");
    }

    void refusal_appliesNothing_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("popupText");
        QTest::addColumn<QString>("logLine");
        // The message is decoded and trimmed before it is shown, so the tags appear as literal
        // text. The row also carries a configuration that would turn debug on, which must not take
        // effect in a refused reply.
        QTest::addRow("msg") << "<reply><msg> Account &lt;b&gt;locked&lt;/b&gt; "
                                "</msg><config><enabled_debug>true</enabled_debug></config></reply>"
                             << "Account <b>locked</b>"
                             << "ServiceController: getConfigResult: Error: Account <b>locked</b>";
        QTest::addRow("plain msg") << "<reply><msg>Licence expired &amp; more</msg></reply>"
                                   << "Licence expired & more"
                                   << "ServiceController: getConfigResult: Error: Licence expired & more";
        // With neither sheets nor a message the popup and the log differ: the popup names the step
        // that failed, the log names the reason.
        QTest::addRow("no msg")
            << "<reply><config><enabled_debug>true</enabled_debug></config></reply>"
            << "Unknown configuration error. (getConfigResult)"
            << "ServiceController: getConfigResult: Error: Unknown configuration error. No Sheets in XML";
    }
    void refusal_appliesNothing()
    {
        QFETCH(QString, body);
        // Held values are put in place first. Afterwards one sheet named "held" and the same
        // server address prove that the refused reply neither replaced nor cleared them.
        m.sheets->setItems({XmlElement::parse(QByteArray("<sheet><sheetName>held</sheetName></sheet>"))});
        m.serverURL = QStringLiteral("http://127.0.0.1:1");
        QSignalSpy changed(&sc, &ServiceController::configEvent);
        int contentUpdates = 0;
        QMetaObject::Connection counting =
            connect(&sc, &ServiceController::contentUpdateRequested, this, [&] { ++contentUpdates; });
        // The lambda above writes to a local variable, but the controller and this object live on
        // after the test. The guard cuts the connection on every way out, including the early
        // return of a failed QCOMPARE or QVERIFY.
        auto stopCounting = qScopeGuard([counting] { QObject::disconnect(counting); });
        sc.getConfigResult(XmlElement::parse(body));
        QCOMPARE(sc.popup()->headline(), m.text(QStringLiteral("error")));
        QTEST(sc.popup()->subline(), "popupText");
        QVERIFY(sc.popup()->hasOkButton());
        QFETCH(QString, logLine);
        // The log is also passed as the failure message, so a mismatch prints what was logged
        // instead.
        QVERIFY2(TestEnv::logText().contains(logLine), qPrintable(TestEnv::logText()));
        QCOMPARE(m.sheets->size(), 1);
        QCOMPARE(Xml::childText(m.sheets->at(0).node(), "sheetName"), QStringLiteral("held"));
        QVERIFY(!m.debug);
        QCOMPARE(m.serverURL, QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(contentUpdates, 0);
    }

    void sheetsAndMsg_acceptedMsgIgnored()
    {
        // Sheets decide whether a reply is accepted, so a message next to them neither refuses the
        // reply nor opens a popup. Sheets from both containers end up in one list in document
        // order, which puts Y at position 1.
        sc.getConfigResult(XmlElement::parse(
            QByteArray("<r><msg>ignored</msg><sheets><sheet><sheetName>X</sheetName></sheet></sheets>"
                       "<sheets><sheet><sheetName>Y</sheetName></sheet></sheets></r>")));
        QCOMPARE(m.sheets->size(), 2);
        QCOMPARE(Xml::childText(m.sheets->at(1).node(), "sheetName"), QStringLiteral("Y"));
        QVERIFY(!sc.popup()->isShown());
    }

    void noConfig_keepsEverythingButSwitches()
    {
        // Fills the model through a complete reply first, so that the second one, which has sheets
        // but no configuration, has something to keep.
        sc.getConfigResult(
            reply(fullConfig() +
                  QStringLiteral("<users><user username=\"anna\"/></users>"
                                 "<upload_pass>up</upload_pass><enabled_debug>true</enabled_debug>")));
        const QString colors = m.colors.toString(), layout = m.layout.toString(), local = m.local.toString();
        // Both selections are moved away from 0 to tell them apart afterwards. The new sheet list
        // sets the sheet selection back to 0, while the user selection stays at 3 because the
        // users aren't touched, even though only one user is held.
        m.sheetSelected = 1;
        m.userSelected = 3;
        // The first reply has set this mark, so it is cleared to see whether the second one sets
        // it again.
        m.requireScreenRefresh = false;
        sc.getConfigResult(XmlElement::parse(QByteArray("<r><sheets><sheet/></sheets></r>")));
        // Switches are read even when the configuration is missing, and each then takes the value
        // it has for an absent element: debug goes off and sending images stays on.
        QVERIFY(!m.debug);
        QVERIFY(m.sendImages);
        QCOMPARE(m.uploadPass, QStringLiteral("up"));
        QCOMPARE(m.users->size(), 1);
        QCOMPARE(m.userSelected, 3);
        QCOMPARE(m.languages->size(), 2);
        QCOMPARE(m.colors.toString(), colors);
        QCOMPARE(m.layout.toString(), layout);
        QCOMPARE(m.local.toString(), local);
        QCOMPARE(m.sheets->size(), 1);
        QCOMPARE(m.sheetSelected, 0);
        QVERIFY(!m.requireScreenRefresh);
    }

    // Each part by itself: new marks, same does not (also after the held part went through the store).
    void digestRule_marksOnlyChangedParts_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("lang");
        // Only the display name differs, with codes and ids unchanged. That is enough to give the
        // list another digest.
        const QString changedLangs =
            QString::fromLatin1(LANGS).replace(QStringLiteral("Deutsch"), QStringLiteral("German"));
        // The lang column is filled only in the language rows, and an empty value leaves the
        // language out of the test. With an unchanged list, the user's choice of English survives.
        QTest::addRow("languages same") << LANGS << LANGS << false << "en-GB";
        // A changed list drops the user's choice and selects the first entry again, hence German
        // although English was chosen before.
        QTest::addRow("languages changed") << LANGS << changedLangs << true << "de-DE";
        // Order is part of the digest, so the same two languages swapped count as a change.
        // English is now the first entry and is therefore the expected language.
        QTest::addRow("languages reordered")
            << LANGS
            << R"(<languages><language lang="en-GB" name="English" lang_id="1"/><language lang="de-DE" name="Deutsch" lang_id="2"/></languages>)"
            << true << "en-GB";
        QTest::addRow("colours same") << COLORS << COLORS << false << "";
        // Replacing each 1 by 9 turns #112233 into #992233 and touches nothing else in the string.
        QTest::addRow("colours changed")
            << COLORS << QString::fromLatin1(COLORS).replace(u'1', u'9') << true << "";
        QTest::addRow("layout same") << LAYOUT << LAYOUT << false << "";
        QTest::addRow("layout changed")
            << LAYOUT << "<layout><page><type>editor</type></page></layout>" << true << "";
        QTest::addRow("localisation same") << LOCAL << LOCAL << false << "";
        QTest::addRow("localisation changed")
            << LOCAL << QString::fromLatin1(LOCAL).replace(QStringLiteral("Oops"), QStringLiteral("Error"))
            << true << "";
        // The multimedia switch has no digest, but a change of its value asks for a refresh as
        // well. It is off after the reset, so turning it on marks.
        QTest::addRow("multimedia on") << ""
                                       << "<multimedia_mode>true</multimedia_mode>" << true << "";
        // "x" is not the exact word, so the switch is off after the first reply and still off
        // after the second, which lacks the element. The texts differ but the value doesn't, so
        // nothing is marked.
        QTest::addRow("multimedia stays off") << "<multimedia_mode>x</multimedia_mode>"
                                              << "" << false << "";
    }
    void digestRule_marksOnlyChangedParts()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        sc.getConfigResult(reply(first));
        // The held parts come back from the store, as after a restart.
        StorageController &storage = StorageController::getInstance();
        // Reopening comes before loading, so that loadData() reads what was stored and not merely
        // what the open store still holds.
        storage.reopenStore();
        storage.loadData();
        QFETCH(QString, lang);
        if (!lang.isEmpty())
            m.setLang(1, false); // the user chose English
        // The first reply may have set the mark, so it has to be cleared after that reply and
        // before the second one.
        m.requireScreenRefresh = false;
        sc.getConfigResult(reply(second));
        QTEST(m.requireScreenRefresh, "marked");
        if (!lang.isEmpty())
            QCOMPARE(m.lang, lang);
    }

    // A reply holding bytes that are no UTF-8 gives the same digests after the held parts went through the
    // store: the same reply again marks nothing.
    void digestRule_bytesThatAreNoUtf8MarkNothingAfterRestart_data()
    {
        QTest::addColumn<QByteArray>("config");
        // The literal is split after \xff because a hex escape takes in all hex digits that
        // follow, and the colour digits 2233 would become part of it. Other rows are split before
        // a letter for the same reason.
        QTest::newRow("colours-stray-byte") << QByteArray("<styles><colors><COLOR_EDITOR_ICON>#11\xff"
                                                          "2233</COLOR_EDITOR_ICON></colors></styles>");
        // The byte 0xc3 opens a two-byte sequence, but the next byte is the "<" of the closing
        // tag, so the sequence stays incomplete.
        QTest::newRow("layout-cut-sequence")
            << QByteArray("<layout><page><type>ho\xc3</type></page></layout>");
        QTest::newRow("layout-overlong-slash") << QByteArray("<layout><page name=\"a\xc0\xaf"
                                                             "b\"/></layout>");
        QTest::newRow("localisation-latin-1")
            << QByteArray("<localization><login><res lang=\"en-GB\">Entr\xe9"
                          "e</res></login></localization>");
        QTest::newRow("localisation-surrogate-half")
            << QByteArray("<localization><x><res lang=\"en-GB\">\xed\xa0\x80</res></x></localization>");
        // Here the stray byte is in the element name, in both the opening and the closing tag, and
        // not in a text.
        QTest::newRow("colours-name-stray-byte")
            << QByteArray("<styles><colors><COLOR_\xff><x/></COLOR_\xff></colors></styles>");
        QTest::newRow("languages-stray-byte")
            << QByteArray("<languages><language lang=\"en-GB\" name=\"Engl\xfc"
                          "sh\" lang_id=\"1\"/></languages>");
    }
    void digestRule_bytesThatAreNoUtf8MarkNothingAfterRestart()
    {
        QFETCH(QByteArray, config);
        // The body is joined as bytes. Going through reply() would turn it into a QString first,
        // and the conversion would replace the invalid bytes before the parser saw them.
        const QByteArray body = "<reply>" + QByteArray(SHEETS) + "<config>" + config + "</config></reply>";
        sc.getConfigResult(XmlElement::parse(body));
        // Makes sure that the first reply does mark. Without this, the last check would also pass
        // if the part were never noticed at all.
        QVERIFY(m.requireScreenRefresh);
        // Each row fills one of these parts, so the joined text covers whichever it is. The
        // language list is empty in most rows and must not be asked for its first entry then.
        const QString before = m.colors.toString() + m.layout.toString() + m.local.toString() +
                               (m.languages->isEmpty() ? QString() : m.languages->at(0).toString());
        StorageController &storage = StorageController::getInstance();
        storage.reopenStore();
        storage.loadData();
        // The texts are compared before the digests, so a failure here points at the store and a
        // failure further down at the digest rule.
        QCOMPARE(m.colors.toString() + m.layout.toString() + m.local.toString() +
                     (m.languages->isEmpty() ? QString() : m.languages->at(0).toString()),
                 before);
        m.requireScreenRefresh = false;
        sc.getConfigResult(XmlElement::parse(body));
        QVERIFY(!m.requireScreenRefresh);
    }

    void firstConfig_marksAndSelectsFirstLanguage()
    {
        QSignalSpy changed(&sc, &ServiceController::configEvent);
        bool storedBeforeEvent = false;
        // Reads the store while the event is being delivered. The flag becomes true only if the
        // new sheets were already written at that moment, so receivers of configEvent can rely on
        // the stored state.
        connect(&sc, &ServiceController::configEvent, this, [&] {
            storedBeforeEvent = StorageController::getInstance()
                                    .store()
                                    .value(QStringLiteral("sheets"))
                                    .toString()
                                    .contains(QStringLiteral("<sheetName>B</sheetName>"));
        });
        int contentUpdates = 0;
        QMetaObject::Connection counting =
            connect(&sc, &ServiceController::contentUpdateRequested, this, [&] { ++contentUpdates; });
        auto stopCounting = qScopeGuard([counting] { QObject::disconnect(counting); });
        sc.getConfigResult(reply(fullConfig()));
        // Removes the lambda that writes to a local variable. This comes before the first check,
        // since a failed check returns at once. The spy is a separate receiver and keeps its
        // recorded signals.
        disconnect(&sc, &ServiceController::configEvent, this, nullptr);
        QVERIFY(m.requireScreenRefresh);
        // init() left no language chosen, so the first entry of the list is taken, and the text
        // lookup below then answers in German.
        QCOMPARE(m.lang, QStringLiteral("de-DE"));
        QCOMPARE(m.langSelected(), 0);
        QCOMPARE(m.text(QStringLiteral("login")), QStringLiteral("Anmelden"));
        QCOMPARE(changed.size(), 1);
        // A spy keeps the arguments of each signal as a list of variants, so this is the first
        // argument of the first emission.
        QCOMPARE(changed.at(0).at(0).value<ConfigEvent>().type, ConfigEvent::DATA_CHANGED);
        QVERIFY(storedBeforeEvent);
        QCOMPARE(contentUpdates, 1);
    }

    void languageWithoutCode_selectsEnglish()
    {
        // The entry has a name but no lang attribute. It is still selected as the first language,
        // with en-GB standing in for the missing code.
        sc.getConfigResult(reply(QStringLiteral(R"(<languages><language name="X"/></languages>)")));
        QCOMPARE(m.lang, QStringLiteral("en-GB"));
        QVERIFY(m.requireScreenRefresh);
    }

    void digestOf_listJoinsElementTextsWithLineFeeds()
    {
        const XmlElement a = XmlElement::parse(QByteArray(R"(<language lang="a"/>)"));
        const XmlElement b = XmlElement::parse(QByteArray(R"(<language lang="b"/>)"));
        // The line feed goes between the elements and not after the last one. Digests are compared
        // with those of earlier replies, so a different joint would make unchanged lists look new.
        QCOMPARE(ServiceController::digestOf({a, b}), Digest::md5Hex(a.toUtf8() + '\n' + b.toUtf8()));
        QCOMPARE(ServiceController::digestOf(a).size(), 32);
        // Hex digits are lower case. Digests are compared as text, so mixed case would break
        // equality.
        QCOMPARE(ServiceController::digestOf(a), ServiceController::digestOf(a).toLower());
    }

    // ---- the server lookup reply (fake network: any host, any scheme)

    void lookupReply_decidesWhatFollows_data()
    {
        QTest::addColumn<QByteArray>("lookup");
        QTest::addColumn<QString>("popupText");  // "" when the configuration was applied
        QTest::addColumn<QString>("configHost"); // "" when no configuration request may be made
        QTest::addColumn<QString>("storedURL");
        const QString connection = QStringLiteral("connection (getServerError)");
        QTest::addRow("empty") << QByteArray() << "Login incorrect!"
                               << ""
                               << "";
        // The reply is trimmed before it is judged, so a lone line feed counts as empty and leads
        // to the same message.
        QTest::addRow("blank line") << QByteArray("\n") << "Login incorrect!"
                                    << ""
                                    << "";
        // Trimming serves the address of the next request only. The model keeps the reply as
        // received, with its line feed, which is why other tests trim serverURL before comparing
        // it.
        QTest::addRow("trailing line feed") << QByteArray("https://customer.example\n") << ""
                                            << "customer.example"
                                            << "https://customer.example\n";
        QTest::addRow("https") << QByteArray("https://customer.example") << ""
                               << "customer.example"
                               << "https://customer.example";
        // Plain http is accepted when the host is the local machine. The https rule applies to
        // other hosts.
        QTest::addRow("http to loopback") << QByteArray("http://127.0.0.1:9") << ""
                                          << "127.0.0.1"
                                          << "http://127.0.0.1:9";
        // The address itself is accepted and stored, but the configuration request to it is
        // refused before it reaches the network. So one request is recorded, and the error names
        // the configuration step.
        QTest::addRow("http elsewhere")
            << QByteArray("http://customer.example") << "connection (getConfigError)"
            << ""
            << "http://customer.example";
        // Replies that are not an absolute http or https address end as a lookup error. Nothing is
        // stored and no second request goes out.
        QTest::addRow("ftp") << QByteArray("ftp://customer.example") << connection << ""
                             << "";
        QTest::addRow("relative") << QByteArray("/manager") << connection << ""
                                  << "";
        QTest::addRow("text") << QByteArray("Customer unknown") << connection << ""
                              << "";
    }
    void lookupReply_decidesWhatFollows()
    {
        QFETCH(QByteArray, lookup);
        QFETCH(QString, popupText);
        QFETCH(QString, configHost);
        // A localisation whose connection error is short, so the rows can name it.
        m.local = XmlElement::parse(QByteArray(
            R"(<localization><connectionError><res lang="en-GB">connection</res></connectionError></localization>)"));
        Http::getInstance().setManager(net);
        DeploymentSettings::getInstance().setBootstrapServer(QStringLiteral("https://boot.example"));
        // The blank, "#" and "!" need escaping, which makes both layers of encoding visible in the
        // query compared below.
        DeploymentSettings::getInstance().setServerLookupPassword(QStringLiteral("Look up#pw!"));
        m.customer = QStringLiteral("acme");
        m.user = QStringLiteral("anna");
        m.password = Digest::sha256HexUtf8(QStringLiteral("secret"));
        // Tells the two requests apart by path, so the lookup gets the row's reply and the
        // configuration request gets a minimal reply that is accepted.
        net->handler = [&](const FakeRequest &r) {
            if (r.url().path() == ServiceController::LOOKUP_PATH)
                return FakeResponse::ok(lookup);
            return FakeResponse::ok("<r><sheets><sheet/></sheets></r>");
        };
        QVERIFY(login());
        QTEST(m.serverURL, "storedURL");
        // Without an OK button no error is on show, and the row then expects an empty text.
        QCOMPARE(sc.popup()->hasOkButton() ? sc.popup()->subline() : QString(), popupText);
        QCOMPARE(net->requests.size(), configHost.isEmpty() ? 1 : 2);
        QCOMPARE(net->requests.at(0).url().host(), QStringLiteral("boot.example"));
        // The values are encoded twice. "Look up#pw!" is first escaped to "Look%20up%23pw%21", and
        // the query encoding then turns each "%" into "%25", which gives
        // "Look%2520up%2523pw%2521".
        QCOMPARE(net->requests.at(0).url().query(QUrl::FullyEncoded),
                 QStringLiteral("customer=acme&pw=Look%2520up%2523pw%2521"));
        if (!configHost.isEmpty()) {
            const QUrl config = net->requests.at(1).url();
            QCOMPARE(config.host(), configHost);
            QCOMPARE(config.path(), ServiceController::CONFIG_PATH);
            QCOMPARE(config.query(QUrl::FullyEncoded),
                     QStringLiteral("user=anna&pw=") + m.password + QStringLiteral("&version=2.0.0"));
        }
        // The log names addresses without their queries.
        QVERIFY(!TestEnv::logText().contains(m.password));
        QVERIFY(!TestEnv::logText().contains(QStringLiteral("Look")));
    }

    void lookupOverHttpElsewhere_sendsNothing()
    {
        Http::getInstance().setManager(net);
        DeploymentSettings::getInstance().setBootstrapServer(QStringLiteral("http://boot.example"));
        QVERIFY(login());
        // The check of the address comes before the transfer, so the lookup password never leaves
        // over plain http to another host.
        QCOMPARE(net->requests.size(), 0);
        // The words in front depend on the localisation, so only the suffix is compared.
        QVERIFY(sc.popup()->subline().endsWith(QStringLiteral(" (getServerError)")));
    }

    void transferFailures_showTheirRequestsError_data()
    {
        QTest::addColumn<bool>("failLookup");
        QTest::addColumn<QByteArray>("configBody");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("logStart");
        // An empty body means that the transfer of the configuration itself fails. In this row it
        // has no effect, because the failed lookup ends the login first.
        QTest::addRow("lookup fails") << true << QByteArray() << " (getServerError)"
                                      << "ServiceController: getServerError: ";
        QTest::addRow("config fails") << false << QByteArray() << " (getConfigError)"
                                      << "ServiceController: getConfigError: ";
        // The transfer succeeds but the sheets element is never closed. A reply that can't be
        // parsed is reported as a failed request and doesn't reach the message for missing sheets.
        QTest::addRow("config malformed") << false << QByteArray("<r><sheets></r>") << " (getConfigError)"
                                          << "ServiceController: getConfigError: ";
    }
    void transferFailures_showTheirRequestsError()
    {
        QFETCH(bool, failLookup);
        QFETCH(QByteArray, configBody);
        Http::getInstance().setManager(net);
        DeploymentSettings::getInstance().setBootstrapServer(QStringLiteral("https://boot.example"));
        m.password = QStringLiteral("digestvalue");
        // Both failure texts include the full address with its query, and the query of the
        // configuration request carries the password. Copying such a text into the log as it is
        // would make the check on "digestvalue" fail.
        net->handler = [&](const FakeRequest &r) {
            if (r.url().path() == ServiceController::LOOKUP_PATH)
                return failLookup
                           ? FakeResponse::fail(QNetworkReply::ConnectionRefusedError,
                                                QStringLiteral("Connection refused ") + r.url().toString())
                           : FakeResponse::ok("https://customer.example");
            return configBody.isEmpty() ? FakeResponse::fail(QNetworkReply::RemoteHostClosedError,
                                                             QStringLiteral("closed ") + r.url().toString())
                                        : FakeResponse::ok(configBody);
        };
        QVERIFY(login());
        QFETCH(QString, suffix);
        // The visible text is the same for both requests, and the suffix alone says which of them
        // failed.
        QCOMPARE(sc.popup()->subline(), m.text(QStringLiteral("connectionError")) + suffix);
        QFETCH(QString, logStart);
        const QString log = TestEnv::logText();
        QVERIFY(log.contains(logStart));
        QVERIFY(!log.contains(QStringLiteral("digestvalue")));
        QVERIFY(m.sheets->isEmpty());
    }

    // ---- the real wire

    void firstLogin_appliesAndStoresConfig()
    {
        DemoServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        DeploymentSettings::getInstance().setBootstrapServer(server.baseUrl());
        DeploymentSettings::getInstance().setServerLookupPassword(server.lookupPassword());
        m.customer = server.sampleCustomer();
        m.user = server.sampleUser();
        m.password = Digest::sha256HexUtf8(server.samplePassword());
        int contentUpdates = 0;
        QVERIFY(login(&contentUpdates));
        // If the login ended with an error instead, the popup text is printed as the reason.
        QVERIFY2(contentUpdates == 1, qPrintable(sc.popup()->subline()));
        QVERIFY(!m.sheets->isEmpty());
        QVERIFY(m.requireScreenRefresh);
        QCOMPARE(m.serverURL.trimmed(), server.baseUrl());
        // Stored: a restart brings back the same configuration.
        const QString sheets =
            StorageController::getInstance().store().value(QStringLiteral("sheets")).toString();
        QVERIFY(!sheets.isEmpty());
        // The layout is copied before the model is emptied, because it is the reference for what
        // the store gives back.
        const QString layout = m.layout.toString();
        StorageController::getInstance().reopenStore();
        // Empties the model so that whatever the checks below find can only have come from
        // loadData().
        resetModel();
        StorageController::getInstance().loadData();
        QCOMPARE(m.layout.toString(), layout);
        QCOMPARE(m.serverURL.trimmed(), server.baseUrl());

        // The same configuration again marks nothing.
        m.requireScreenRefresh = false;
        const QString lang = m.lang;
        // Logs in with the customer, user and password still held. The digests of the reply are
        // now compared with parts that were read from the store.
        QVERIFY(login(&contentUpdates));
        QCOMPARE(contentUpdates, 1);
        QVERIFY(!m.requireScreenRefresh);
        QCOMPARE(m.lang, lang);
        // The lookup and the configuration request carried the escaped login.
        const QList<DemoServer::Request> requests = server.requests();
        // The server has recorded lookups and configuration requests from two logins, so the list
        // is searched instead of relying on a position.
        QVERIFY(std::any_of(requests.cbegin(), requests.cend(), [&](const DemoServer::Request &r) {
            return r.path == ServiceController::CONFIG_PATH && r.vars.value(QStringLiteral("user")) == m.user;
        }));
    }

    // "björn" and "Messe 2026!" reach the server through the escape encoding and the form encoding.
    void nonAsciiLogin_isAccepted()
    {
        DemoServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        DeploymentSettings::getInstance().setBootstrapServer(server.baseUrl());
        DeploymentSettings::getInstance().setServerLookupPassword(server.lookupPassword());
        m.customer = server.sampleCustomer();
        m.user = QStringLiteral("björn");
        // Only the hex digest of the password travels, so its blank and "!" affect the digest and
        // not the encoding of the request. The umlaut in the user name is what tests the encoding.
        m.password = Digest::sha256HexUtf8(QStringLiteral("Messe 2026!"));
        int contentUpdates = 0;
        QVERIFY(login(&contentUpdates));
        QVERIFY2(contentUpdates == 1, qPrintable(sc.popup()->subline()));
        const QList<DemoServer::Request> requests = server.requests();
        // The recorded value has lost the form encoding but still has the escape layer: "ö" became
        // "%F6", and its "%" was encoded once more for the transfer and decoded by the server.
        QVERIFY(std::any_of(requests.cbegin(), requests.cend(), [](const DemoServer::Request &r) {
            return r.path == ServiceController::CONFIG_PATH &&
                   r.vars.value(QStringLiteral("user")) == QStringLiteral("bj%F6rn");
        }));
    }

    void wrongPassword_showsServersMessage()
    {
        DemoServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        DeploymentSettings::getInstance().setBootstrapServer(server.baseUrl());
        DeploymentSettings::getInstance().setServerLookupPassword(server.lookupPassword());
        m.customer = server.sampleCustomer();
        m.user = server.sampleUser();
        // The customer is known, so the lookup succeeds and the refusal comes from the
        // configuration request. Its wording belongs to the server, so the test only asks for some
        // text.
        m.password = Digest::sha256HexUtf8(QStringLiteral("not the password"));
        QVERIFY(login());
        QCOMPARE(sc.popup()->headline(), m.text(QStringLiteral("error")));
        QVERIFY(!sc.popup()->subline().isEmpty());
        QVERIFY(m.sheets->isEmpty());

        // An unknown customer already fails at the lookup, so the controller's own fixed message
        // appears instead of one from the server.
        m.customer = QStringLiteral("nobody-knows-me");
        QVERIFY(login());
        QCOMPARE(sc.popup()->subline(), QStringLiteral("Login incorrect!"));
    }
};

// Supplies main() with an application object, which the waits in login() need for their event
// loop. The generated moc code is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestServiceConfig)
#include "tst_serviceconfig.moc"
