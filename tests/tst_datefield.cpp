// The date field: W3C text in UTC in the element, local time on the button, the spinner in a callout.
#include "Model.h"
#include "components/fields/editor/DateField.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/DateTimeSpinner.h"
#include "kit/PopUpManager.h"
#include "platform/EmbeddedResources.h"
#include "support/TestEnv.h"
#include "utils/DateUtil.h"

#include <QApplication>
#include <QTest>
#include <QTimeZone>
#include <ctime>
#include <memory>

namespace {
XmlElement dateField(const QString &children)
{
    XmlElement e = XmlElement::parse(
        QStringLiteral("<field><id>d</id><type>DateCallout</type>%1</field>").arg(children));
    Q_ASSERT(e);
    return e;
}
} // namespace

// Every test gets its own top-level widget in root. The fields built by build() are its children,
// so resetting root in cleanup destroys them, and a test must not use a field after that.
class TstDateField : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> root;

    DateField *build(const XmlElement &e)
    {
        auto *f = new DateField(e, {}, root.get());
        // The field is placed by hand because root has no layout. The width of 700 is the basis of
        // the numbers in the layout test.
        f->setGeometry(0, 0, 700, 200);
        root->show();
        // On failure QVERIFY runs a bare return, which does not compile in a function that returns
        // a pointer. The lambda gives it a void body to return from.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(root.get())); }();
        return f;
    }

private slots:
    void initTestCase()
    {
        // Ahead of UTC, with a change to summer time in March.
        qputenv("TZ", "Europe/Berlin");
        // The C library reads TZ again here. It has to follow the change of the variable and come
        // before the first conversion to local time, or the expected labels would depend on the
        // machine's own zone.
        tzset();
        TestEnv::isolate();
        initEmbeddedResources();
        Model::getInstance().init();
        Model::getInstance().local = TestEnv::keyLocalization({QStringLiteral("pleaseChoose")});
    }
    void init()
    {
        root = std::make_unique<QWidget>();
        root->resize(900, 900);
        // Set before every test because languageChangesTheFormat switches the shared model to
        // German.
        Model::getInstance().lang = QStringLiteral("en-GB");
    }
    void cleanup() { root.reset(); }

    void emptyField_showsPrompt_andOpeningWritesNothing()
    {
        const XmlElement e = dateField({});
        DateField *f = build(e);
        QCOMPARE(f->button->label(), QStringLiteral("[pleaseChoose]"));
        QTest::mouseClick(f->button, Qt::LeftButton);
        QVERIFY(f->spinner());
        QVERIFY(PopUpManager::isPopUp(f->spinner()->parentWidget()));
        qobject_cast<Callout *>(f->spinner()->parentWidget())->close();
        // Closing may destroy the spinner only once events are handled, so the check polls instead
        // of testing once.
        QTRY_VERIFY(!f->spinner());
        // Opening and closing without a choice must not even create an empty value element.
        QVERIFY(!e.node().child("value"));
    }

    void modes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("label");
        // 23:30 UTC on 14 June is 01:30 on the 15th in Berlin (summer time).
        QTest::newRow("date") << ""
                              << "Monday, 15 June 2026";
        QTest::newRow("unknown mode is a date") << "<editingMode>month</editingMode>"
                                                << "Monday, 15 June 2026";
        QTest::newRow("time") << "<editingMode>time</editingMode>"
                              << "01:30";
        QTest::newRow("date and time") << "<editingMode>dateAndTime</editingMode>"
                                       << "Monday, 15 June 2026 01:30";
    }
    void modes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, label);
        // The children are joined as text, so the empty mode of the "date" row leaves the field
        // without an editingMode element.
        DateField *f = build(dateField(mode + QStringLiteral("<value>2026-06-14T23:30:00-00:00</value>")));
        QCOMPARE(f->button->label(), label);
    }

    // A moment chosen shortly after local midnight is stored with the previous day's date in UTC and still
    // shows the chosen day; in winter the offset is one hour, in summer two.
    void turningTheSpinner_writesUtc_data()
    {
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QString>("stored");
        QTest::newRow("winter") << QDateTime(QDate(2026, 1, 10), QTime(0, 15)) << "2026-01-09T23:15:00-00:00";
        // 00:15 on 10 July less two hours is 22:15 on 9 July; the winter row takes off one hour
        // and ends at 23:15.
        QTest::newRow("summer") << QDateTime(QDate(2026, 7, 10), QTime(0, 15)) << "2026-07-09T22:15:00-00:00";
        // Summer time starts on 29 March 2026, so 01:00 on the 30th is already two hours ahead and
        // becomes 23:00 on the 29th.
        QTest::newRow("day after the change")
            << QDateTime(QDate(2026, 3, 30), QTime(1, 0)) << "2026-03-29T23:00:00-00:00";
    }
    void turningTheSpinner_writesUtc()
    {
        QFETCH(QDateTime, local);
        QFETCH(QString, stored);
        const XmlElement e = dateField(QStringLiteral("<editingMode>dateAndTime</editingMode>"));
        DateField *f = build(e);
        QTest::mouseClick(f->calButton, Qt::LeftButton);
        QVERIFY(f->spinner());
        // The value is written while the callout is still open; no closing or confirming step
        // comes before the checks.
        f->spinner()->setValue(local);
        QCOMPARE(Xml::childText(e.node(), "value"), stored);
        QCOMPARE(f->button->label(), f->format(local));
        // Comparing with format() alone would miss a day that format() itself gets wrong. For the
        // winter row the label must contain ", 10 " although the stored text says the 9th.
        QVERIFY(f->button->label().contains(QStringLiteral(", %1 ").arg(local.date().day())));
    }

    void limits_data()
    {
        QTest::addColumn<QString>("limits");
        QTest::addColumn<bool>("hasMin");
        QTest::addColumn<bool>("hasMax");
        QTest::newRow("both")
            << "<minDate>2026-01-01T00:00:00-00:00</minDate><maxDate>2026-12-31T00:00:00-00:00</maxDate>"
            << true << true;
        QTest::newRow("max only") << "<maxDate>2026-12-31T00:00:00-00:00</maxDate>" << false << true;
        QTest::newRow("unreadable counts as unset")
            << "<minDate>soon</minDate><maxDate></maxDate>" << false << false;
    }
    void limits()
    {
        QFETCH(QString, limits);
        QFETCH(bool, hasMin);
        QFETCH(bool, hasMax);
        // The unreadable value makes the field behave as empty: it shows the prompt, and the
        // spinner still opens.
        DateField *f = build(dateField(limits + QStringLiteral("<value>not a date</value>")));
        QCOMPARE(f->button->label(), QStringLiteral("[pleaseChoose]"));
        QTest::mouseClick(f->button, Qt::LeftButton);
        QVERIFY(f->spinner());
        QCOMPARE(f->spinner()->minimum().isValid(), hasMin);
        QCOMPARE(f->spinner()->maximum().isValid(), hasMax);
        if (hasMin)
            QCOMPARE(f->spinner()->minimum(), DateUtil::parseW3CDTF("2026-01-01T00:00:00-00:00"));
    }

    void delete_clearsAtOnce()
    {
        const XmlElement e = dateField(QStringLiteral("<value>2026-06-14T23:30:00-00:00</value>"));
        DateField *f = build(e);
        QTest::mouseClick(f->deleteButton, Qt::LeftButton);
        QCOMPARE(Xml::childText(e.node(), "value"), QString());
        // Deleting empties the value element but leaves it in place, unlike a field that was never
        // filled.
        QVERIFY(e.node().child("value"));
        QCOMPARE(f->button->label(), QStringLiteral("[pleaseChoose]"));
    }

    void layout_wideButtonThenCalendarThenDelete()
    {
        DateField *f = build(dateField({}));
        const int side = int(64 * Model::getInstance().SCALE);
        QCOMPARE(f->button->width(), 700 - int(160 * Model::getInstance().SCALE));
        // QRect::right() is left + width - 1, so a button flush with the edge of the 700 wide
        // field ends at 699. The calendar button ends one button side further left.
        QCOMPARE(f->deleteButton->geometry().right(), 699);
        QCOMPARE(f->calButton->geometry().right(), 699 - side);
    }

    void languageChangesTheFormat()
    {
        Model::getInstance().lang = QStringLiteral("de-DE");
        // The language is set before the field is built, so that its first label is already in
        // German.
        DateField *f = build(dateField(QStringLiteral("<value>2026-06-14T23:30:00-00:00</value>")));
        QCOMPARE(f->button->label(),
                 QLocale(QStringLiteral("de-DE")).toString(QDate(2026, 6, 15), QLocale::LongFormat));
        // The literal month name catches a locale that falls back to another language, which would
        // give the same text on both sides of the comparison above.
        QVERIFY(f->button->label().contains(QStringLiteral("Juni")));
    }

    void closingWhileOpen_whenTheFieldGoes()
    {
        DateField *f = build(dateField({}));
        QTest::mouseClick(f->button, Qt::LeftButton);
        // A QPointer turns null when its object is destroyed, so it can still be tested after the
        // field is gone. A plain pointer would dangle.
        QPointer<DateTimeSpinner> s = f->spinner();
        QVERIFY(s);
        delete f;
        QTRY_VERIFY(!s);
    }
};

QTEST_MAIN(TstDateField)
#include "tst_datefield.moc"
