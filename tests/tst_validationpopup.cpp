/*
 * Checks the popup that lists a form's failed fields: its texts, its rows, what each way out calls
 * back, and how its height follows the row count. Tests build ValidatorResult lists with failure()
 * or failures(), hand them to a popup on one shared stage widget, let the event loop run and then
 * read the popup back. The theme and the device values are shared too: useDevice() swaps them
 * together, and cleanup() puts the tablet setup back so that no test inherits the phone setup of
 * an earlier one.
 */
#include "Model.h"
#include "Theme.h"
#include "components/popups/ValidationPopup.h"
#include "components/renderer/BottomBorderItemRenderer.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/List.h"
#include "kit/PopUpManager.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "support/TestEnv.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>

namespace {
// Sends the pending deleteLater() deletions by their event type, because processEvents() alone
// does not carry out those requested while no event loop is running.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

ValidatorResult failure(const QString &name, int pageIndex, const QString &pageName)
{
    ValidatorResult r;
    r.sourceName = name;
    r.sourcePageIndex = pageIndex;
    r.sourcePageName = pageName;
    return r;
}

// Page numbers repeat after four entries: entry 5 is "Field 5" on page index 1, named "Page 1".
QList<ValidatorResult> failures(int count)
{
    QList<ValidatorResult> list;
    for (int i = 0; i < count; ++i)
        list << failure(QStringLiteral("Field %1").arg(i), i % 4, QStringLiteral("Page %1").arg(i % 4));
    return list;
}
} // namespace

class TestValidationPopup : public QObject
{
    Q_OBJECT
private slots:
    // PopUpManager gets a plain pointer to the stage, which m_stage goes on owning. The closing
    // useDevice() puts a theme in place before the first popup is built.
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        Model::getInstance().init();
        m_stage = std::make_unique<QWidget>();
        m_stage->resize(1400, 1400);
        m_stage->show();
        PopUpManager::setRoot(m_stage.get());
        useDevice(false, 264);
    }

    void init()
    {
        Model::getInstance().local = TestEnv::keyLocalization(
            {QStringLiteral("statusIncompleteHL"), QStringLiteral("statusIncompleteText"),
             QStringLiteral("page"), QStringLiteral("ok"), QStringLiteral("later")});
    }

    // Runs after a failed check too, when the test has returned early and its popup is still open.
    // The popups are deleted before useDevice() destroys the theme they were built under.
    void cleanup()
    {
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        flushDeletes();
        useDevice(false, 264);
    }

    // Model holds a plain pointer to the theme that m_theme owns, so it is cleared before the
    // theme goes.
    void cleanupTestCase()
    {
        Model::getInstance().theme = nullptr;
        m_theme.reset();
        m_stage.reset();
    }

    // One row per failure, in order, each with the failure's name and its page below.
    void rows_showEachFailureInOrder()
    {
        // The pages run 0, 2, 1, so a list sorted by page would fail the order checks below.
        const QList<ValidatorResult> errors{
            failure(QStringLiteral("E-Mail"), 0, QStringLiteral("Contact")),
            failure(QStringLiteral("Interest"), 2, QStringLiteral("Products")),
            failure(QStringLiteral("group-phone"), 1, QStringLiteral("Details"))};
        auto *popup = new ValidationPopup(QStringLiteral("overview"), {}, errors, {});
        PopUpManager::addPopUp(popup);
        popup->ensureInitialized();
        QCoreApplication::processEvents();
        // The localization set in init() gives each key in brackets, so these checks prove which
        // key a text uses, not its wording.
        QCOMPARE(popup->headlineLabel()->text(), QStringLiteral("[statusIncompleteHL]"));
        QCOMPARE(popup->textLabel()->text(), QStringLiteral("[statusIncompleteText]"));
        QCOMPARE(popup->okButton()->label(), QStringLiteral("[ok]"));
        QCOMPARE(popup->laterButton()->label(), QStringLiteral("[later]"));
        List *list = popup->list();
        QCOMPARE(list->itemCount(), 3);
        QVERIFY(!list->isSelectable());
        QCOMPARE(list->itemRendererStyleName(), QStringLiteral("item-editor-validation-list"));
        const QStringList names{QStringLiteral("E-Mail"), QStringLiteral("Interest"),
                                QStringLiteral("group-phone")};
        const QStringList pages{QStringLiteral("[page]: Contact"), QStringLiteral("[page]: Products"),
                                QStringLiteral("[page]: Details")};
        for (int i = 0; i < 3; ++i) {
            auto *row = qobject_cast<BottomBorderItemRenderer *>(list->itemRendererAt(i));
            QVERIFY2(row, "each failure has a bordered row");
            QCOMPARE(row->label(), names.at(i));
            QCOMPARE(row->accessoryLabel(), pages.at(i));
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(row);
            QCOMPARE(a->role(), QAccessible::ListItem);
            QVERIFY(a->text(QAccessible::Name).contains(names.at(i)));
        }
    }

    // Each way out: what is called back, with what, and that the popup is gone.
    void waysOut_data()
    {
        // An action of the form rowN taps row N, and calls is the comma-joined record of both
        // callbacks. Row 1 lies on page 3 and row 2 on page 5, so handing over the row number in
        // place of the page would be noticed.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("calls");
        QTest::newRow("ok stays in the editor") << "ok"
                                                << "";
        QTest::newRow("later shows the chosen screen") << "later"
                                                       << "show:overview";
        QTest::newRow("tap on a far page's failure jumps there") << "row2"
                                                                 << "goto:5";
        QTest::newRow("tap on a group failure jumps to its page") << "row1"
                                                                  << "goto:3";
        QTest::newRow("tap on the current page's failure jumps to it") << "row0"
                                                                       << "goto:0";
    }
    void waysOut()
    {
        QFETCH(QString, action);
        QFETCH(QString, calls);
        QStringList seen;
        const QList<ValidatorResult> errors{failure(QStringLiteral("Name"), 0, QStringLiteral("Start")),
                                            failure(QStringLiteral("group-2"), 3, QStringLiteral("Four")),
                                            failure(QStringLiteral("Notes"), 5, QStringLiteral("Six"))};
        QPointer<ValidationPopup> popup = new ValidationPopup(
            QStringLiteral("overview"), [&](const QString &id) { seen << QStringLiteral("show:") + id; },
            errors, [&](int page) { seen << QStringLiteral("goto:%1").arg(page); });
        PopUpManager::addPopUp(popup);
        popup->ensureInitialized();
        QCoreApplication::processEvents();
        if (action == QLatin1String("ok")) {
            popup->okButton()->click();
        } else if (action == QLatin1String("later")) {
            popup->laterButton()->click();
        } else {
            const int index = action.mid(3).toInt();
            List *list = popup->list();
            const QRect r = list->itemRect(index);
            QVERIFY(r.isValid());
            QTest::mouseClick(list, Qt::LeftButton, {}, r.center());
        }
        // One comparison covers the callback, its argument and the number of calls: a second call
        // would add an entry after a comma.
        QCOMPARE(seen.join(QLatin1Char(',')), calls);
        // The popup must have left the manager before any further event runs. The object itself
        // may live on until the deferred deletion below, after which the QPointer has to be null.
        QVERIFY(!PopUpManager::isPopUp(popup));
        flushDeletes();
        QVERIFY(popup.isNull());
    }

    // The list grows with its rows up to 440 design units on phones and 640 on tablets, then scrolls.
    void listHeight_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("cap");
        QTest::newRow("tablet, one failure fits its row") << false << 264 << 1 << 640.0;
        QTest::newRow("tablet, many failures stop at 640") << false << 264 << 30 << 640.0;
        QTest::newRow("phone, one failure fits its row") << true << 458 << 1 << 440.0;
        QTest::newRow("phone, many failures stop at 440") << true << 458 << 30 << 440.0;
    }
    void listHeight()
    {
        QFETCH(bool, phone);
        QFETCH(int, dpi);
        QFETCH(int, count);
        QFETCH(double, cap);
        useDevice(phone, dpi);
        const double scale = Model::getInstance().SCALE;
        auto *popup = new ValidationPopup(QStringLiteral("home"), {}, failures(count), {});
        PopUpManager::addPopUp(popup);
        popup->ensureInitialized();
        QCoreApplication::processEvents();
        List *list = popup->list();
        // The fraction is cut, not rounded: at a scale of 0.33, 640 units make 211.2 and so 211
        // pixels.
        const int capPx = int(cap * scale);
        QCOMPARE(list->maxHeight(), capPx);
        const int rowH = list->itemRect(0).height();
        QVERIFY(rowH > 0);
        if (count == 1) {
            // The paddings are added before rounding: 2.5 and 2.5 make 5, whereas rounding each
            // one first would make 6.
            QCOMPARE(list->height(), rowH + qRound(list->paddingTop() + list->paddingBottom()));
            QCOMPARE(list->maxScrollPosition(), 0.0);
        } else {
            QCOMPARE(list->height(), capPx);
            QVERIFY(list->maxScrollPosition() > 0);
        }
        // The card fits its content: the last button ends half a grid unit above its bottom.
        QCOMPARE(popup->height(),
                 popup->laterButton()->geometry().bottom() + 1 + Model::getInstance().GRID_UNIT / 2);
        QCOMPARE(popup->width(), int(640 * scale));
    }

    // Server texts stay plain text: markup in a field name is shown as typed.
    void rows_showMarkupAsPlainText()
    {
        const QString name = QStringLiteral("<b>Company</b> & Co");
        auto *popup = new ValidationPopup(QStringLiteral("home"), {},
                                          {failure(name, 1, QStringLiteral("<i>P</i>"))}, {});
        PopUpManager::addPopUp(popup);
        popup->ensureInitialized();
        QCoreApplication::processEvents();
        auto *row = qobject_cast<BottomBorderItemRenderer *>(popup->list()->itemRendererAt(0));
        QVERIFY(row);
        QCOMPARE(row->label(), name);
        QCOMPARE(row->accessoryLabel(), QStringLiteral("[page]: <i>P</i>"));
    }

private:
    // The order matters: Model lets go of the old theme before it is destroyed, and the new one is
    // built only after the phone flag, stage size and dpi are set, so that its constructor runs
    // under the new device values. Call it before building a popup, not while one is open.
    void useDevice(bool phone, int dpi)
    {
        Model &m = Model::getInstance();
        m.theme = nullptr;
        m_theme.reset();
        m.isPhone = phone;
        Runtime::getInstance().setStageSize(phone ? QSize(1242, 2688) : QSize(2048, 1536));
        Runtime::getInstance().setScreenDpi(dpi);
        m_theme = std::make_unique<Theme>(true);
        m.theme = m_theme.get();
    }

    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<QWidget> m_stage;
};

// Widgets need a QApplication, which this macro creates. The moc output is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestValidationPopup)
#include "tst_validationpopup.moc"
