/*
 * Runs Qt Test cases for in-window pop-ups, callouts, title bars, panels and drawers, mostly on a
 * 400 by 600 stage widget that is made afresh for each test. The pop-up registry and the backdrop
 * and button factories are static and outlive a test, so init() points them at the new stage and
 * clears them, and cleanup() removes the pop-ups still listed before the stage goes. Touches
 * outside a pop-up go through tap(), which first looks up the widget on top at that point, so the
 * stacking of backdrops, pop-ups and screen is tested along with the reaction. Expected positions
 * are worked out by hand from the stage size, while header heights and paddings are read back from
 * the widgets.
 */
#include "kit/BottomDrawer.h"
#include "kit/BottomDrawerPopUpContentManager.h"
#include "kit/Callout.h"
#include "kit/CalloutPopUpContentManager.h"
#include "kit/CenteredPanelPopUpContentManager.h"
#include "kit/Header.h"
#include "kit/Panel.h"
#include "kit/PopUpManager.h"
#include "kit/StyleRegistry.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Content that asks for a size without insisting on it.
class HintWidget : public QWidget
{
public:
    explicit HintWidget(QSize hint) : m_hint(hint) {}
    // A hint leaves the minimum size at zero, so whoever lays this out may make it smaller. box()
    // can't stand in for it, because setFixedSize() also pins the minimum.
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

namespace {

// Minimum and maximum are both pinned, so a layout can neither stretch nor squeeze the result. It
// has no parent: the caller owns it until it is handed to something that adopts it.
QWidget *box(int w, int h)
{
    auto *b = new QWidget();
    b->setFixedSize(w, h);
    return b;
}

// A widget of a given height that takes any width.
QWidget *stretchy(int minHeight)
{
    auto *w = new QWidget();
    // The maximum stays open, so a test that needs an exact height also sets the maximum to the
    // same value.
    w->setMinimumHeight(minHeight);
    return w;
}

// The widget a touch at `p` (stage coordinates) lands on.
QWidget *hit(QWidget *root, QPoint p)
{
    // childAt() gives the deepest visible child, skipping hidden ones and those with
    // WA_TransparentForMouseEvents. It gives null where there is no child, even if the point is on
    // the root itself.
    return root->childAt(p);
}

// Clicks whatever lies on top at `p`, in that widget's own coordinates. A failed QVERIFY here
// leaves only this helper: the test is marked as failed but its next lines still run. The target
// is not touched after the click, as a click may close and delete what it hit.
void tap(QWidget *root, QPoint p)
{
    QWidget *target = hit(root, p);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(root, p));
}

} // namespace

// Qt Test calls the private slots by itself, with init() and cleanup() around each test and around
// each data row. A slot named after a test plus `_data` fills the table that the test reads with
// QFETCH.
class TestKitPopups : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_root;
    // Owned by m_root as its child, so the pointer is valid from init() until cleanup() resets the
    // root.
    QPushButton *m_screenButton = nullptr;

private slots:
    void init()
    {
        m_root = std::make_unique<QWidget>();
        m_root->resize(400, 600);
        m_screenButton = new QPushButton(QStringLiteral("screen"), m_root.get());
        // Covers the stage, so a touch that no pop-up or backdrop takes arrives here and can be
        // counted. No layout manages it, so it stays 400 by 600 when a test enlarges the root.
        m_screenButton->setGeometry(0, 0, 400, 600);
        PopUpManager::setRoot(m_root.get());
        // Empty factories undo what an earlier test installed; otherwise its named backdrops, or
        // buttons made by a lambda with references to dead locals, would carry over into this one.
        PopUpManager::setBackdropFactory({});
        Callout::setBackdropFactory({});
        BottomDrawerPopUpContentManager::setButtonFactory({});
        m_root->show();
        // Hit tests ignore hidden widgets, so the stage has to be on screen before a test starts.
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
    }
    void cleanup()
    {
        // Done while the root is still alive, since the pop-ups sit on a layer inside it. Passing
        // true disposes of each pop-up instead of handing it back without an owner.
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        m_root.reset();
        // Lets events that are still posted run now, so that they don't land in the next test.
        QCoreApplication::processEvents();
    }

    // Pop-up manager

    void addPopUp_modalCenteredOnLayerInsideTheWindow()
    {
        // Centred, this gives x = (400 - 100) / 2 = 150 and y = (600 - 50) / 2 = 275.
        QWidget *p = box(100, 50);
        PopUpManager::addPopUp(p);
        QVERIFY(PopUpManager::isPopUp(p));
        QVERIFY(!p->isWindow());
        QCOMPARE(p->window(), m_root.get());
        QCOMPARE(p->geometry(), QRect(150, 275, 100, 50));
        QWidget *layer = PopUpManager::layer();
        QCOMPARE(layer->parentWidget(), m_root.get());
        QCOMPARE(layer->geometry(), m_root->rect());
        // Everything outside the pop-up lands on its backdrop, not on the screen.
        QWidget *outside = hit(m_root.get(), {10, 10});
        QVERIFY(outside && outside != m_screenButton);
        // The backdrop counts as part of the pop-up, so code that asks where a touch landed
        // doesn't take it for the screen.
        QVERIFY(PopUpManager::isInPopUp(outside));
        QCOMPARE(outside->geometry(), layer->rect());
    }

    void backdropTap_doesNothingAndShieldsTheScreen()
    {
        QSignalSpy screenClicked(m_screenButton, &QPushButton::clicked);
        QWidget *p = box(100, 50);
        PopUpManager::addPopUp(p);
        tap(m_root.get(), {10, 10});
        QVERIFY(PopUpManager::isPopUp(p));
        QCOMPARE(screenClicked.count(), 0);
    }

    void nonModalPopUp_letsTouchesBesideItThrough()
    {
        QSignalSpy screenClicked(m_screenButton, &QPushButton::clicked);
        QWidget *p = box(100, 50);
        // The first flag turns modality off and the second centring, so there is no backdrop and
        // the box stays at its own position, (0, 0).
        PopUpManager::addPopUp(p, false, false);
        QCOMPARE(p->pos(), QPoint(0, 0));
        QCOMPARE(hit(m_root.get(), {50, 25}), p);
        // The box covers x 0 to 99 and y 0 to 49, so this point is beside it and the click must
        // reach the button underneath.
        tap(m_root.get(), {200, 300});
        QCOMPARE(screenClicked.count(), 1);
    }

    void resize_recentersCenteredPopUpsAndStretchesBackdrops()
    {
        QWidget *centred = box(100, 50);
        QWidget *placed = box(40, 40);
        placed->move(5, 5);
        PopUpManager::addPopUp(centred);
        PopUpManager::addPopUp(placed, true, false);
        m_root->resize(800, 1000);
        // After the resize the centre gives (800 - 100) / 2 = 350 and (1000 - 50) / 2 = 475. The
        // pop-up added without centring keeps the position its owner gave it.
        QCOMPARE(centred->geometry(), QRect(350, 475, 100, 50));
        QCOMPARE(placed->pos(), QPoint(5, 5));
        // This point lies beyond the 400 by 600 screen button, so only a backdrop that grew with
        // the stage can be found here.
        QCOMPARE(hit(m_root.get(), {790, 990})->geometry(), QRect(0, 0, 800, 1000));
    }

    void popUpWithoutSize_followsItsSizeHint()
    {
        // No size is set on the pop-up itself; the 120 by 40 has to come from the layout's size
        // hint.
        auto *p = new QWidget();
        auto *layout = new QVBoxLayout(p);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(box(120, 40));
        PopUpManager::addPopUp(p);
        QCOMPARE(p->size(), QSize(120, 40));
        layout->addWidget(box(120, 60));
        // A layout reports a changed hint through a posted event, so the new height of 40 + 60 =
        // 100 needs the event loop. The pop-up must be centred again as well: (400 - 120) / 2 =
        // 140 and (600 - 100) / 2 = 250.
        QTRY_COMPARE(p->size(), QSize(120, 100));
        QCOMPARE(p->pos(), QPoint(140, 250));
    }

    void popUpLeavingByItself_takesItsBackdropAlong_data()
    {
        QTest::addColumn<bool>("deleteIt");
        QTest::newRow("deleted") << true;
        QTest::newRow("reparented") << false;
    }
    // A pop-up can leave without removePopUp(), by being deleted or by getting another parent.
    // Either way it must drop out of the count at once, and its backdrop must go too, or it would
    // keep swallowing touches meant for the screen.
    void popUpLeavingByItself_takesItsBackdropAlong()
    {
        QFETCH(bool, deleteIt);
        QSignalSpy screenClicked(m_screenButton, &QPushButton::clicked);
        QWidget *p = box(100, 50);
        PopUpManager::addPopUp(p);
        QCOMPARE(PopUpManager::popUpCount(), 1);
        std::unique_ptr<QWidget> keep;
        if (deleteIt) {
            delete p;
        } else {
            // Once it has no parent the widget belongs to nobody else, so this pointer frees it
            // when the test ends.
            keep.reset(p);
            p->setParent(nullptr);
            QVERIFY(!PopUpManager::isPopUp(p));
        }
        QCOMPARE(PopUpManager::popUpCount(), 0);
        QCoreApplication::processEvents();
        // With the backdrop gone the screen button is on top at this point again and gets the
        // click.
        tap(m_root.get(), {10, 10});
        QCOMPARE(screenClicked.count(), 1);
    }

    void removePopUp_givesBackOrDisposes()
    {
        QPointer<QWidget> kept = box(10, 10);
        QPointer<QWidget> disposed = box(10, 10);
        PopUpManager::addPopUp(kept);
        PopUpManager::addPopUp(disposed);
        // Without the second argument the pop-up comes back alive and without a parent, so the
        // caller owns it again and deletes it at the end. With true the manager disposes of it,
        // which may take a turn of the event loop; hence the QTRY below.
        PopUpManager::removePopUp(kept);
        PopUpManager::removePopUp(disposed, true);
        PopUpManager::removePopUp(m_screenButton); // not a pop-up: nothing happens
        QCOMPARE(m_screenButton->parentWidget(), m_root.get());
        QVERIFY(kept && !kept->parentWidget());
        QTRY_VERIFY(disposed.isNull());
        QCOMPARE(PopUpManager::popUpCount(), 0);
        delete kept.data();
    }

    void isTopLevelPopUp_onlyAboveTheHighestModal()
    {
        QWidget *a = box(10, 10);
        QWidget *b = box(10, 10);
        PopUpManager::addPopUp(a, true);
        PopUpManager::addPopUp(b, false);
        // The highest modal pop-up is `a` itself and `b` lies above it, so both can still be used.
        // Adding the modal `c` puts both below the highest modal, and removing it makes `a`
        // reachable again.
        QVERIFY(PopUpManager::isTopLevelPopUp(a));
        QVERIFY(PopUpManager::isTopLevelPopUp(b));
        QWidget *c = box(10, 10);
        PopUpManager::addPopUp(c, true);
        QVERIFY(!PopUpManager::isTopLevelPopUp(a));
        QVERIFY(!PopUpManager::isTopLevelPopUp(b));
        QVERIFY(PopUpManager::isTopLevelPopUp(c));
        QVERIFY(!PopUpManager::isTopLevelPopUp(m_screenButton));
        PopUpManager::removePopUp(c, true);
        QVERIFY(PopUpManager::isTopLevelPopUp(a));
    }

    void touchBegan_tellsPopUpsFromScreens()
    {
        auto *p = new QWidget();
        p->resize(100, 50);
        // Fills the pop-up, so a touch is reported for this child and not for the pop-up.
        // isInPopUp() must therefore also hold for descendants.
        auto *inner = new QPushButton(p);
        inner->setGeometry(0, 0, 100, 50);
        PopUpManager::addPopUp(p, false, false);
        QList<QPair<QWidget *, bool>> touches;
        // Ties the connection to this test: the manager's instance lives on, but the watcher is
        // destroyed before the list that the lambda writes to.
        QObject watcher;
        connect(PopUpManager::instance(), &PopUpManager::touchBegan, &watcher,
                [&](QWidget *target, const QPoint &) {
                    touches.append({target, PopUpManager::isInPopUp(target)});
                });
        tap(m_root.get(), {20, 20});
        tap(m_root.get(), {200, 300});
        QCOMPARE(touches.size(), 2);
        QCOMPARE(touches[0].first, inner);
        QVERIFY(touches[0].second);
        QCOMPARE(touches[1].first, m_screenButton);
        QVERIFY(!touches[1].second);
    }

    void backdropFactories_perKind()
    {
        PopUpManager::setBackdropFactory([]() {
            // colorBackdrop() returns a factory, so the second pair of parentheses makes the
            // widget. The names tell the two kinds apart in the hit tests below.
            auto *w = PopUpManager::colorBackdrop(0x000000, 0.25)();
            w->setObjectName(QStringLiteral("popUpBackdrop"));
            return w;
        });
        Callout::setBackdropFactory([]() {
            auto *w = PopUpManager::colorBackdrop(0x000000, 0.15)();
            w->setObjectName(QStringLiteral("calloutBackdrop"));
            return w;
        });
        PopUpManager::addPopUp(box(50, 50));
        QCOMPARE(hit(m_root.get(), {5, 5})->objectName(), QStringLiteral("popUpBackdrop"));
        Callout::show(box(50, 50), QRect(300, 500, 20, 20));
        // The callout is opened last, so its backdrop covers the other one. (5, 5) is clear of
        // both boxes, which leaves only backdrops to be hit.
        QCOMPARE(hit(m_root.get(), {5, 5})->objectName(), QStringLiteral("calloutBackdrop"));
    }

    // Callout

    void callout_opensOnTheSideWithRoom_data()
    {
        QTest::addColumn<QRect>("origin");
        QTest::addColumn<int>("directions");
        QTest::addColumn<int>("expected");
        // The origin ends at 50 + 40 = 90, which leaves 510 below for content 150 high but just 50
        // above. In the next row the origin spans 520 to 560, so 520 is free above and 40 below.
        QTest::newRow("room below") << QRect(150, 50, 100, 40) << int(Callout::Any) << int(Callout::Down);
        QTest::newRow("only room above") << QRect(150, 520, 100, 40) << int(Callout::Any) << int(Callout::Up);
        // An origin at x = 0 has no room on its left. The next row mirrors this with 360 + 40 =
        // 400, the right edge of the stage.
        QTest::newRow("sideways only, at the left edge")
            << QRect(0, 280, 40, 40) << int(Callout::Left | Callout::Right) << int(Callout::Right);
        QTest::newRow("sideways only, at the right edge")
            << QRect(360, 280, 40, 40) << int(Callout::Left | Callout::Right) << int(Callout::Left);
        // 260 would be free below the origin, yet the allowed directions take precedence over the
        // space there is.
        QTest::newRow("up only though below fits")
            << QRect(150, 300, 100, 40) << int(Callout::Up) << int(Callout::Up);
    }
    void callout_opensOnTheSideWithRoom()
    {
        QFETCH(QRect, origin);
        QFETCH(int, directions);
        QFETCH(int, expected);
        Callout *c = Callout::show(box(200, 150), origin, Callout::Directions(directions));
        QCOMPARE(int(c->direction()), expected);
        const QRect g = c->geometry();
        // arrowRect() is relative to the callout, so it is moved into stage coordinates before it
        // is compared with the origin.
        const QRect arrow = c->arrowRect().translated(g.topLeft());
        QVERIFY(QRect(0, 0, 400, 600).contains(g));
        switch (expected) {
        case Callout::Down:
            // QRect::bottom() is the last row inside the rectangle, so one more gives the first
            // free row. For the origin at 50 with height 40 that is 89 + 1 = 90: the callout
            // touches the origin with no gap.
            QCOMPARE(g.top(), origin.bottom() + 1);
            QCOMPARE(arrow.top(), g.top());
            // Centres are rounded to whole pixels, so an arrow and an origin with odd and even
            // widths may differ by one.
            QVERIFY(qAbs(arrow.center().x() - origin.center().x()) <= 1);
            break;
        case Callout::Up:
            QCOMPARE(g.bottom(), origin.top() - 1);
            QCOMPARE(arrow.bottom(), g.bottom());
            QVERIFY(qAbs(arrow.center().x() - origin.center().x()) <= 1);
            break;
        case Callout::Right:
            QCOMPARE(g.left(), origin.right() + 1);
            QCOMPARE(arrow.left(), g.left());
            QVERIFY(qAbs(arrow.center().y() - origin.center().y()) <= 1);
            break;
        case Callout::Left:
            QCOMPARE(g.right(), origin.left() - 1);
            QCOMPARE(arrow.right(), g.right());
            QVERIFY(qAbs(arrow.center().y() - origin.center().y()) <= 1);
            break;
        }
        // The content sits inside the paddings, clear of the arrow.
        QVERIFY(!c->content()->geometry().intersects(c->arrowRect()));
        QCOMPARE(c->content()->size(), QSize(200, 150));
    }

    void callout_preferenceOrderDecidesAmongSidesThatFit()
    {
        auto *c = new Callout();
        c->setContent(box(100, 100));
        // 280 is free both above and below, so the content fits on either side and the order of
        // the list decides.
        c->setOriginRect(QRect(150, 280, 100, 40));
        c->setDirectionPreference({Callout::Up, Callout::Down});
        c->open();
        QCOMPARE(c->direction(), Callout::Up);
    }

    void callout_shrinksToTheRoomWhenNoSideFits()
    {
        // Below the origin, which ends at 350, there are 250 left for a content that would like
        // 400. The callout stays in the one allowed direction and gives its content less height,
        // down to the stage padding.
        auto *content = new HintWidget(QSize(100, 400));
        Callout *c = Callout::show(content, QRect(150, 250, 100, 100), Callout::Down);
        QCOMPARE(c->direction(), Callout::Down);
        QCOMPARE(c->geometry().top(), 350);
        QCOMPARE(c->geometry().bottom(), 599 - c->stagePaddingBottom());
        QCOMPARE(content->geometry().bottom() + 1 + c->paddingBottom(), c->height());
    }

    void callout_keepsClearOfTheStageEdgeForAnOriginAtTheEdge()
    {
        // Centred on the origin at about x = 20, a callout with content 200 wide would start at
        // -80 or further left. It is pushed in to the stage padding, and the arrow moves along the
        // edge to keep pointing at the origin.
        Callout *c = Callout::show(box(200, 100), QRect(0, 50, 40, 40), Callout::Down);
        QCOMPARE(c->direction(), Callout::Down);
        QVERIFY(c->stagePaddingLeft() > 0);
        QCOMPARE(c->geometry().left(), c->stagePaddingLeft());
        // The arrow still points at the origin.
        QVERIFY(qAbs(c->arrowRect().translated(c->geometry().topLeft()).center().x() - 20) <= 1);
        // At the right edge likewise.
        Callout *r = Callout::show(box(200, 100), QRect(360, 50, 40, 40), Callout::Down);
        QCOMPARE(r->geometry().right(), 399 - r->stagePaddingRight());
        // An owner may still let a callout reach the edge.
        c->setStagePaddings(0, 0, 0, 0);
        QCOMPARE(c->geometry().left(), 0);
    }

    void callout_arrowSkinGivesTheArrowItsSize()
    {
        auto *c = new Callout();
        Texture t;
        t.pixmap = QPixmap(30, 12);
        t.pixmap.fill(Qt::white);
        // The scale multiplies the pixmap size: 30 by 12 at 1.5 gives an arrow of 45 by 18.
        t.scale = 1.5;
        // A callout that opens downwards has its arrow on its top edge, so this is the skin that
        // is used.
        c->setTopArrowSkin(Skin::image(t));
        c->setContent(box(100, 100));
        c->setOriginRect(QRect(150, 50, 100, 40));
        c->open();
        QCOMPARE(c->direction(), Callout::Down);
        QCOMPARE(c->arrowRect().size(), QSize(45, 18));
        // The arrow's 18 are added outside the paddings and don't eat into them.
        QCOMPARE(c->geometry().height(), 18 + 100 + c->paddingTop() + c->paddingBottom());
    }

    void callout_tapOutsideClosesAndDisposes_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("closeOnTouchOutside");
        // In the modal rows the outside tap lands on the backdrop, in the non-modal one on the
        // screen button. Closing must work the same for both.
        QTest::newRow("modal") << true << true;
        QTest::newRow("non-modal") << false << true;
        QTest::newRow("kept open") << true << false;
    }
    void callout_tapOutsideClosesAndDisposes()
    {
        QFETCH(bool, modal);
        QFETCH(bool, closeOnTouchOutside);
        auto *content = new QPushButton();
        content->setFixedSize(100, 60);
        // A closed callout disposes of itself, and the QPointer turns null when that has happened.
        QPointer<Callout> c = new Callout();
        c->setContent(content);
        c->setOriginRect(QRect(150, 50, 100, 40));
        c->setCloseOnTouchOutside(closeOnTouchOutside);
        c->open(modal);
        QSignalSpy closed(c.data(), &Callout::closed);
        // A click on the content lies inside the callout and must not count as an outside touch.
        QTest::mouseClick(content, Qt::LeftButton);
        QCOMPARE(closed.count(), 0);
        tap(m_root.get(), {10, 590});
        // closed is emitted within the tap itself, while the deletion may follow later, so only
        // the latter is waited for.
        QCOMPARE(closed.count(), closeOnTouchOutside ? 1 : 0);
        if (closeOnTouchOutside) {
            QVERIFY(!PopUpManager::isPopUp(c));
            QTRY_VERIFY(c.isNull());
        } else {
            QVERIFY(c->isOpen());
        }
    }

    // The inner callout is not a child of the outer one on the stage, so a click in it lies
    // outside the outer one's rectangle. It must still leave the outer one open, and an outside
    // tap must close one level at a time.
    void callout_nestedInnerTapsKeepTheOuterOneOpen()
    {
        auto *opener = new QPushButton();
        opener->setFixedSize(100, 40);
        QPointer<Callout> outer = Callout::show(opener, QRect(150, 20, 100, 40));
        QPointer<Callout> inner;
        connect(opener, &QPushButton::clicked, opener, [&]() {
            auto *innerButton = new QPushButton();
            innerButton->setObjectName(QStringLiteral("inner"));
            innerButton->setFixedSize(80, 40);
            // Passes a widget as the origin instead of a rectangle. The click is handled
            // synchronously, so `inner` is set by the time mouseClick() returns.
            inner = Callout::show(innerButton, opener);
        });
        QTest::mouseClick(opener, Qt::LeftButton);
        QVERIFY(inner);
        QTest::mouseClick(inner->content(), Qt::LeftButton);
        QVERIFY(outer->isOpen());
        QVERIFY(inner->isOpen());
        // Outside both: only the top one closes; the next tap closes the outer one.
        tap(m_root.get(), {10, 590});
        // A closed callout may be deleted already, so a null pointer counts as closed here.
        QVERIFY(!inner || !inner->isOpen());
        QVERIFY(outer && outer->isOpen());
        tap(m_root.get(), {10, 590});
        QVERIFY(!outer || !outer->isOpen());
    }

    void callout_closesWhenItsContentIsDeleted()
    {
        QWidget *content = box(50, 50);
        QPointer<Callout> c = Callout::show(content, QRect(10, 10, 10, 10));
        QSignalSpy closed(c.data(), &Callout::closed);
        // The callout notices the loss during the delete, so closed has been emitted before the
        // next line runs.
        delete content;
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(c.isNull());
    }

    // Header and panel

    void header_placesItemsInsidePaddingsAndKeepsTitleClear_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("title");
        QTest::newRow("centred") << int(Qt::AlignHCenter) << QStringLiteral("Title");
        QTest::newRow("left") << int(Qt::AlignLeft) << QStringLiteral("Title");
        QTest::newRow("right") << int(Qt::AlignRight) << QStringLiteral("Title");
        // 200 wide letters can't fit a header 400 wide, so the title rectangle has to be cut to
        // the space between the items.
        QTest::newRow("long title is cut between the items")
            << int(Qt::AlignHCenter) << QString(200, QLatin1Char('W'));
    }
    void header_placesItemsInsidePaddingsAndKeepsTitleClear()
    {
        QFETCH(int, align);
        QFETCH(QString, title);
        Header h;
        // The order is top, right, bottom, left.
        h.setPaddings(10, 12, 4, 14);
        h.setGap(6);
        h.setTitleGap(9);
        h.setTitleAlign(Qt::Alignment(align));
        h.setTitle(title);
        QWidget *l1 = box(30, 20);
        QWidget *r1 = box(40, 30);
        QWidget *r2 = box(20, 30);
        h.setLeftItems({l1});
        h.setRightItems({r1, r2});
        h.resize(400, 60);
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        // Items start at the left padding, 14, and are centred in the height inside the paddings:
        // 60 - 10 - 4 = 46, so y = 10 + (46 - 20) / 2 = 23.
        QCOMPARE(l1->geometry(), QRect(14, 10 + (46 - 20) / 2, 30, 20));
        QCOMPARE(r2->geometry().right(), 400 - 12 - 1);
        // The right items are laid out from the right: r2 covers 368 to 387, and r1 ends the gap
        // of 6 before it, covering 322 to 361.
        QCOMPARE(r1->geometry().right() + 1 + 6, r2->x());
        const QRect t = h.titleRect();
        // The title may use x from 14 + 30 + 9 = 53 up to 322 - 9 = 313.
        QVERIFY(t.left() >= l1->geometry().right() + 1 + 9);
        QVERIFY(t.right() + 1 + 9 <= r1->x());
        // A short title is centred on the whole header, at 200, not on the free space, whose
        // middle is 183. The long one fills its space and can't meet this, so it is left out.
        if (align == Qt::AlignHCenter && title.size() < 10)
            QVERIFY(qAbs(t.center().x() - 200) <= 1);
        if (align == Qt::AlignLeft)
            QCOMPARE(t.left(), l1->geometry().right() + 1 + 9);
    }

    void header_sizeHintCoversItemsPaddingsAndMinimums()
    {
        Header h;
        h.setPaddings(10, 5, 0, 5);
        h.setGap(4);
        h.setMinHeight(88);
        h.setMinWidth(88);
        h.setRightItems({box(60, 100)});
        // Width is 60 + 5 + 5 = 70, raised to the minimum of 88; height is 100 + 10 + 0 = 110,
        // above its minimum. One item has no neighbour, so the gap adds nothing.
        QCOMPARE(h.sizeHint(), QSize(88, 110));
        h.setMinWidth(0);
        QCOMPARE(h.sizeHint(), QSize(70, 110));
        h.setMinWidth(88);
        h.setRightItems({box(10, 10)});
        // The new list replaces the old one: 10 plus paddings is 20 each way, so both minimums
        // apply.
        QCOMPARE(h.sizeHint(), QSize(88, 88));
    }

    void panel_titleBarCarriesItsPartName_andIsStyledApart()
    {
        StyleRegistry reg;
        QStringList ran;
        reg.setDefault(QStringLiteral("Header"), [&](QWidget *) { ran << QStringLiteral("header default"); });
        // A rule for a style name replaces the default of its type and does not add to it. `ran`
        // records both, so its single entry also shows that the rule ran just once.
        reg.add(QStringLiteral("Header"), Panel::HEADER_STYLE_NAME, [&](QWidget *w) {
            ran << QStringLiteral("title bar");
            static_cast<Header *>(w)->setMinHeight(50);
        });
        // Set before the panel exists, so the rule is in place whenever the title bar is styled.
        StyleRegistry::setCurrent(&reg);
        Panel p;
        p.setTitle(QStringLiteral("Choose"));
        auto *content = stretchy(100);
        // Together with the minimum of 100 this fixes the height but leaves the width free, so the
        // content can follow the panel.
        content->setMaximumHeight(100);
        p.setContent(content);
        p.setPaddings(5, 6, 7, 8);
        p.resize(300, 400);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        StyleRegistry::setCurrent(nullptr);
        QCOMPARE(ran, QStringList{QStringLiteral("title bar")});
        QVERIFY(p.header()->hasStyleName(Panel::HEADER_STYLE_NAME));
        const int hh = p.header()->height();
        QCOMPARE(p.header()->geometry(), QRect(0, 0, 300, hh));
        QVERIFY(hh >= 50);
        // The title bar spans the full width outside the paddings, which apply to the content
        // alone: x = 8, y = 5 below the bar, width 300 - 8 - 6 = 286.
        QCOMPARE(content->geometry(), QRect(8, hh + 5, 300 - 8 - 6, 100));
        QCOMPARE(p.sizeHint().height(), hh + 5 + 100 + 7);
    }

    void panel_contentFillsHeightBelowTheTitleBar()
    {
        Panel p;
        p.setTitle(QStringLiteral("T"));
        auto *content = new QWidget();
        p.setContent(content);
        p.setContentFillsHeight(true);
        p.resize(300, 400);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QCOMPARE(content->geometry(), QRect(0, p.header()->height(), 300, 400 - p.header()->height()));
        // The content comes back without a parent, so the test has to delete it.
        QWidget *taken = p.takeContent();
        QCOMPARE(taken, content);
        QVERIFY(!taken->parentWidget());
        delete taken;
    }

    // Bottom drawer

    void drawer_fullWidthOnTheBottomEdge_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::addColumn<int>("topInset");
        QTest::addColumn<int>("bottomInset");
        QTest::addColumn<bool>("stageHigh");
        QTest::newRow("natural height") << false << 0 << 0 << false;
        QTest::newRow("natural height above inset") << false << 0 << 40 << false;
        QTest::newRow("fills the stage") << true << 0 << 0 << true;
        // From 10 to 600 - 40 = 560 the drawer is 550 high. Without filling, a bottom inset moves
        // the drawer up and leaves its height alone.
        QTest::newRow("fills the stage less insets") << true << 10 << 40 << true;
    }
    void drawer_fullWidthOnTheBottomEdge()
    {
        QFETCH(bool, fill);
        QFETCH(int, topInset);
        QFETCH(int, bottomInset);
        QFETCH(bool, stageHigh);
        auto *d = new BottomDrawer();
        // A duration of 0 skips the slide, so the geometry is final as soon as open() returns.
        d->setDuration(0);
        d->setTitle(QStringLiteral("Pick"));
        d->setContent(stretchy(120));
        d->setFillStageHeight(fill);
        d->setTopInset(topInset);
        d->setBottomInset(bottomInset);
        d->open();
        QVERIFY(PopUpManager::isModalPopUp(d));
        const QRect g = d->geometry();
        QCOMPARE(g.x(), 0);
        QCOMPARE(g.width(), 400);
        QCOMPARE(g.bottom() + 1, 600 - bottomInset);
        if (stageHigh) {
            QCOMPARE(g.top(), topInset);
            QCOMPARE(d->content()->geometry().bottom() + 1, g.height()); // the content takes the rest
        } else {
            QCOMPARE(g.height(), d->header()->height() + 120);
        }
        QCOMPARE(d->content()->width(), 400);
    }

    void drawer_slidesUpIgnoringTouchesThenOpens()
    {
        auto *d = new BottomDrawer();
        d->setDuration(0.1);
        d->setContent(box(100, 100));
        QSignalSpy opened(d, &BottomDrawer::opened);
        d->open();
        QCOMPARE(d->state(), BottomDrawer::State::Opening);
        // The slide starts just below the stage, whose height is 600. Until it ends the drawer
        // takes no touches, so a tap can't hit a control that is still moving.
        QCOMPARE(d->y(), 600);
        QVERIFY(d->testAttribute(Qt::WA_TransparentForMouseEvents));
        // wait() counts only signals that arrive while it runs, so this also shows that opened
        // comes at the end of the slide and not from within open().
        QVERIFY(opened.wait(2000));
        QCOMPARE(d->state(), BottomDrawer::State::Open);
        QCOMPARE(d->geometry().bottom() + 1, 600);
        QVERIFY(!d->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void drawer_growsWithItsContent()
    {
        auto *d = new BottomDrawer();
        d->setDuration(0);
        auto *content = stretchy(100);
        content->setMaximumHeight(100);
        d->setContent(content);
        d->open();
        const int before = d->height();
        // Overrides both limits of 100 set above. The drawer must grow by 250 - 100 = 150,
        // upwards, since its lower edge stays at 600.
        content->setFixedHeight(250);
        QTRY_COMPARE(d->height(), before + 150);
        QCOMPARE(d->geometry().bottom() + 1, 600);
    }

    void drawer_tapOnBackdropCloses()
    {
        QPointer<BottomDrawer> d = new BottomDrawer();
        d->setDuration(0);
        d->setContent(box(100, 100));
        QSignalSpy closed(d.data(), &BottomDrawer::closed);
        d->open();
        tap(m_root.get(), {200, 50});
        // Even with a duration of 0, closed arrives through the event loop and not within the tap;
        // wait() would miss an earlier signal.
        QVERIFY(closed.wait(1000));
        QTRY_VERIFY(d.isNull());
    }

    void drawerManager_doneButtonClosesAndGivesContentBack()
    {
        QWidget owner;
        auto *list = new QWidget(&owner);
        list->setFixedSize(100, 200);
        QStringList madeWith;
        // Records the label and style name it is asked for, so the test can check that both reach
        // the factory unchanged.
        BottomDrawerPopUpContentManager::setButtonFactory([&](const QString &label, const QString &style) {
            madeWith << label << style;
            auto *b = new QPushButton(label);
            b->setFixedSize(80, 40);
            return b;
        });
        BottomDrawerPopUpContentManager m;
        m.setDuration(0);
        m.setDoneLabel(QStringLiteral("Fertig"));
        m.setDoneStyleName(QStringLiteral("button-header"));
        m.setTitle(QStringLiteral("Language"));
        QSignalSpy closed(&m, &PopUpContentManager::closed);
        // A drawer is placed by the stage edge, so no source widget is needed.
        m.open(list, nullptr);
        QVERIFY(m.isOpen());
        BottomDrawer *d = m.drawer();
        QVERIFY(d);
        QCOMPARE(madeWith, (QStringList{QStringLiteral("Fertig"), QStringLiteral("button-header")}));
        QCOMPARE(d->title(), QStringLiteral("Language"));
        // While open, the content is a child of the drawer. After closing it must be back with its
        // former parent, or the drawer would take it along when it is deleted.
        QCOMPARE(list->parentWidget(), d);
        QAbstractButton *done = d->doneButton();
        QCOMPARE(d->header()->rightItems(), QList<QWidget *>{done});
        QTest::mouseClick(done, Qt::LeftButton);
        QVERIFY(closed.wait(1000));
        QVERIFY(!m.isOpen());
        QCOMPARE(list->parentWidget(), &owner);
        QCOMPARE(PopUpManager::popUpCount(), 0);
    }

    void drawerManager_openWhileOpenFailsAndKeepsThePopUp()
    {
        BottomDrawerPopUpContentManager m;
        m.setDuration(0);
        auto *first = box(10, 10);
        auto *second = box(10, 10);
        // The refused content is not adopted, so it stays the test's to free.
        std::unique_ptr<QWidget> secondOwner(second);
        m.open(first, nullptr);
        BottomDrawer *d = m.drawer();
        // Has to be announced before the call that logs it. The test fails if the warning doesn't
        // come, so this checks the message too.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(BottomDrawerPopUpContentManager::ALREADY_OPEN_ERROR));
        m.open(second, nullptr);
        QCOMPARE(m.drawer(), d);
        QCOMPARE(d->content(), first);
        QVERIFY(!second->parentWidget());
    }

    void drawerManager_fillStageHeightIsReadAtEveryOpening()
    {
        BottomDrawerPopUpContentManager m;
        m.setDuration(0);
        std::unique_ptr<QWidget> list(stretchy(100));
        QSignalSpy closed(&m, &PopUpContentManager::closed);
        m.open(list.get(), nullptr);
        QVERIFY(m.drawer()->height() < 600);
        m.close();
        // The first closing must be complete before the same manager and list are used again, as
        // opening while open is refused.
        QVERIFY(closed.wait(1000));
        // Changed between two openings, so it takes effect only if the manager hands the value on
        // each time it opens.
        m.setFillStageHeight(true);
        m.open(list.get(), nullptr);
        QCOMPARE(m.drawer()->geometry(), QRect(0, 0, 400, 600));
        QCOMPARE(list->geometry().bottom() + 1, 600);
        m.close();
        QVERIFY(closed.wait(1000));
        // Leaves the unique_ptr as the sole owner of the list before both are torn down.
        list->setParent(nullptr);
    }

    void centeredPanel_centredAndMovesForTheKeyboard()
    {
        CenteredPanelPopUpContentManager m;
        m.setDuration(0);
        m.setPanelWidth(200);
        m.setTopInset(8);
        std::unique_ptr<QWidget> list(box(100, 100));
        m.open(list.get(), nullptr);
        BottomDrawer *d = m.drawer();
        const int h = d->height();
        // The panel sits at x = (400 - 200) / 2 = 100. Its height includes a title bar of unknown
        // height, so it is read back and the vertical centre is worked out from it.
        QCOMPARE(d->geometry(), QRect(100, qRound((600 - h) / 2.0), 200, h));
        m.setKeyboardVisible(true);
        // While the keyboard shows, the panel moves up to the top inset of 8 and keeps its x;
        // hiding the keyboard centres it again.
        QCOMPARE(d->geometry().topLeft(), QPoint(100, 8));
        m.setKeyboardVisible(false);
        QCOMPARE(d->geometry().topLeft(), QPoint(100, qRound((600 - h) / 2.0)));
        m.close();
        // The spy can be made after close() because closed is emitted later, from the event loop.
        QSignalSpy closed(&m, &PopUpContentManager::closed);
        QVERIFY(closed.wait(1000));
        list->setParent(nullptr);
    }

    void centeredPanel_closingDuringOpeningSlideSlidesOutFromWhereItIs()
    {
        CenteredPanelPopUpContentManager m;
        m.setDuration(0.3);
        m.setPanelWidth(200);
        std::unique_ptr<QWidget> list(box(100, 100));
        QSignalSpy closed(&m, &PopUpContentManager::closed);
        m.open(list.get(), nullptr);
        QPointer<BottomDrawer> d = m.drawer();
        QSignalSpy opened(d.data(), &BottomDrawer::opened);
        // Runs the event loop for part of the slide, so that the panel has left 600 but has not
        // arrived.
        QTest::qWait(60);
        const int yWhenClosing = d->y();
        QVERIFY(yWhenClosing < 600);
        m.close();
        QCOMPARE(d->state(), BottomDrawer::State::Closing);
        // y grows downwards, so the panel must leave from where it is; a jump to its centred
        // position first would give a smaller y.
        QVERIFY(d->y() >= yWhenClosing);
        QVERIFY(closed.wait(2000));
        // A slide that is cut short must not report that the panel has opened.
        QCOMPARE(opened.count(), 0);
        // The list had no parent before it was opened, so it gets none back.
        QCOMPARE(list->parentWidget(), nullptr);
    }

    void calloutManager_pointsAtTheSourceAndReturnsContentOnOutsideTap()
    {
        auto *source = new QPushButton(m_root.get());
        source->setGeometry(100, 100, 120, 40);
        // A child added to a parent that is already visible stays hidden until it is shown.
        source->show();
        QWidget owner;
        auto *list = new QWidget(&owner);
        list->setFixedSize(150, 200);
        CalloutPopUpContentManager m;
        QSignalSpy closed(&m, &PopUpContentManager::closed);
        m.open(list, source);
        Callout *c = m.callout();
        QVERIFY(c);
        QVERIFY(PopUpManager::isModalPopUp(c));
        QCOMPARE(c->direction(), Callout::Down);
        // The source ends at 100 + 40 = 140, and the callout starts right there.
        QCOMPARE(c->geometry().top(), 140);
        tap(m_root.get(), {390, 590});
        // Unlike the drawers, the callout closes within the tap, so the content is already back
        // with its owner here.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!m.isOpen());
        QCOMPARE(list->parentWidget(), &owner);
    }
};

// Creates the application object that widgets need and runs the slots. The class is declared in a
// .cpp file, so its moc output has to be included below it.
QTEST_MAIN(TestKitPopups)
#include "tst_kit_popups.moc"
