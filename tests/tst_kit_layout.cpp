/*
 * Builds a LayoutGroup holding plain Quad children, hands a rectangle straight to the layout's
 * setGeometry and compares the rectangles the children end up with, so most checks need neither a
 * visible window nor a running event loop. Size hints and heightForWidth are checked next to the
 * placement, since a parent relies on them agreeing. The last two tests render the group into an
 * image and read single pixels instead. Layouts and children have the stack-allocated group as
 * parent and are destroyed with it.
 */
#include "kit/AnchorLayout.h"
#include "kit/Button.h"
#include "kit/HorizontalLayout.h"
#include "kit/KitRender.h"
#include "kit/Label.h"
#include "kit/LayoutGroup.h"
#include "kit/Quad.h"
#include "kit/TiledRowsLayout.h"
#include "kit/VerticalLayout.h"

#include <QTest>

using HAlign = KitLayout::HorizontalAlign;
using VAlign = KitLayout::VerticalAlign;

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name plus
// "_data", so such a pair has to be renamed together.
class TestKitLayout : public QObject
{
    Q_OBJECT

private slots:
    void vertical_horizontalAlignPlacesEachChild_data();
    void vertical_horizontalAlignPlacesEachChild();
    void vertical_gapPaddingsAndVerticalAlign_data();
    void vertical_gapPaddingsAndVerticalAlign();
    void vertical_stretchSharesTheRemainingHeight();
    void vertical_heightFollowsWrappingChildren();
    void horizontal_stretchJustifyAndNegativeGap();
    void hiddenChildTakesNoRoom();
    void tiledRows_fillsRowsAndCentresTheGrid();
    void tiledRows_requestedColumnsAndTileAlignment();
    void anchor_edgesCentresAndPercentSizes();
    void groupAlpha_reachesOwnPaintedChildren();
    void groupBackgroundSkinIsBehindChildren();
};

namespace {
// The parent owns the result, so callers keep bare pointers. The width and height serve as the
// child's natural size in the layouts, and the background test relies on the red fill.
Quad *quad(QWidget *parent, qreal w, qreal h)
{
    return new Quad(w, h, 0xFF0000, parent);
}
} // namespace

// With padding 10 the 220 wide area leaves 200 inside. A 50 wide child is then centred at 10 +
// (200 - 50) / 2 = 85 and right-aligned at 10 + 200 - 50 = 160. Enum values travel through int
// columns and are cast back in the test.
void TestKitLayout::vertical_horizontalAlignPlacesEachChild_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("left") << int(HAlign::Left) << QRect(10, 10, 50, 20);
    QTest::newRow("center") << int(HAlign::Center) << QRect(85, 10, 50, 20);
    QTest::newRow("right") << int(HAlign::Right) << QRect(160, 10, 50, 20);
    QTest::newRow("justify") << int(HAlign::Justify) << QRect(10, 10, 200, 20);
}

void TestKitLayout::vertical_horizontalAlignPlacesEachChild()
{
    QFETCH(int, align);
    QFETCH(QRect, expected);
    LayoutGroup g;
    auto *l = new VerticalLayout(&g);
    l->setPadding(10);
    l->setHorizontalAlign(HAlign(align));
    Quad *q = quad(&g, 50, 20);
    Quad *wide = quad(&g, 400, 20);
    l->addWidget(q);
    l->addWidget(wide);
    l->setGeometry(QRect(0, 0, 220, 200));
    QCOMPARE(q->geometry(), expected);
    // A child wider than the room gets the inner width.
    QCOMPARE(wide->width(), 200);
}

void TestKitLayout::vertical_gapPaddingsAndVerticalAlign_data()
{
    QTest::addColumn<qreal>("gap");
    QTest::addColumn<int>("valign");
    QTest::addColumn<int>("firstY");
    QTest::addColumn<int>("secondY");
    // Padding top 5, bottom 15; children 30 high; area 200 high.
    QTest::newRow("top") << 10.0 << int(VAlign::Top) << 5 << 45;
    QTest::newRow("negative gap overlaps") << -10.0 << int(VAlign::Top) << 5 << 25;
    // The content is 30 + 10 + 30 = 70 high and the paddings leave 180, so the first child starts
    // at 5 + 55 = 60 and the second 40 further down, at 100.
    QTest::newRow("middle") << 10.0 << int(VAlign::Middle) << 5 + (180 - 70) / 2 << 5 + (180 - 70) / 2 + 40;
    QTest::newRow("bottom") << 10.0 << int(VAlign::Bottom) << 185 - 70 << 185 - 30;
}

void TestKitLayout::vertical_gapPaddingsAndVerticalAlign()
{
    QFETCH(qreal, gap);
    QFETCH(int, valign);
    QFETCH(int, firstY);
    QFETCH(int, secondY);
    LayoutGroup g;
    auto *l = new VerticalLayout(&g);
    // The first and third arguments are the top and bottom paddings.
    l->setPaddings(5, 0, 15, 0);
    l->setGap(gap);
    l->setVerticalAlign(VAlign(valign));
    Quad *a = quad(&g, 40, 30), *b = quad(&g, 40, 30);
    l->addWidget(a);
    l->addWidget(b);
    l->setGeometry(QRect(0, 0, 100, 200));
    QCOMPARE(a->y(), firstY);
    QCOMPARE(b->y(), secondY);
    // The hint is as wide as the widest child and does not depend on the alignment. A negative gap
    // shrinks it: 5 + 60 - 10 + 15 = 70, against 90 for a gap of 10.
    QCOMPARE(l->sizeHint(), QSize(40, qRound(5 + 60 + gap + 15)));
}

void TestKitLayout::vertical_stretchSharesTheRemainingHeight()
{
    LayoutGroup g;
    auto *l = new VerticalLayout(&g);
    l->setGap(10);
    Quad *header = quad(&g, 40, 50);
    Quad *list = quad(&g, 40, 1000); // its hint is ignored: it takes what is left
    Quad *footer = quad(&g, 40, 30);
    // With a natural height of 0, whatever height this child gets comes from its share of the
    // stretch.
    Quad *more = quad(&g, 40, 0);
    l->addWidget(header);
    l->addWidget(list, 1);
    l->addWidget(footer);
    l->addWidget(more, 2);
    l->setGeometry(QRect(0, 0, 100, 400));
    // 400 - 50 - 30 - 3 * 10 = 290, shared 1 : 2.
    QVERIFY(qAbs(list->height() - 97) <= 1);
    // The exact shares are 96.67 and 193.33, so either rounding is accepted for each child.
    QVERIFY(qAbs(more->height() - 193) <= 1);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. These two checks are
    // exact: rounding the shares may neither open a hole between children nor leave the end of the
    // area unused.
    QCOMPARE(footer->geometry().bottom() + 1 + 10, more->y());
    QCOMPARE(more->geometry().bottom() + 1, 400);
}

void TestKitLayout::vertical_heightFollowsWrappingChildren()
{
    LayoutGroup g;
    auto *l = new VerticalLayout(&g);
    // Justify gives the label the full inner width, which is what makes its wrapped height
    // predictable below.
    l->setHorizontalAlign(HAlign::Justify);
    l->setPadding(8);
    auto *text =
        new Label(QStringLiteral("A popup text long enough to need several lines in a narrow card"), &g);
    text->setWordWrap(true);
    l->addWidget(text);
    l->addWidget(quad(&g, 10, 40));
    QVERIFY(g.hasHeightForWidth());
    const int wide = g.heightForWidth(2000);
    const int narrow = g.heightForWidth(120);
    // The label has to be asked for its height at the width left after both paddings of 8, not at
    // the group's width; otherwise its last line could be cut off.
    QCOMPARE(wide, 8 + text->heightForWidth(2000 - 16) + 40 + 8);
    QCOMPARE(narrow, 8 + text->heightForWidth(120 - 16) + 40 + 8);
    QVERIFY(narrow > wide);
}

void TestKitLayout::horizontal_stretchJustifyAndNegativeGap()
{
    LayoutGroup g;
    auto *l = new HorizontalLayout(&g);
    l->setGap(-8);
    l->setVerticalAlign(VAlign::Justify);
    Quad *a = quad(&g, 60, 20), *b = quad(&g, 60, 20), *c = quad(&g, 10, 20);
    l->addWidget(a);
    l->addWidget(b);
    l->addWidget(c, 1);
    l->setGeometry(QRect(0, 0, 300, 50));
    // Each child starts 8 before the previous one ends: 60 - 8 = 52, then 52 + 60 - 8 = 104. The
    // stretched child takes the remaining 300 - 104 = 196.
    QCOMPARE(a->geometry(), QRect(0, 0, 60, 50));
    QCOMPARE(b->geometry(), QRect(52, 0, 60, 50));
    QCOMPARE(c->geometry(), QRect(104, 0, 196, 50));

    // Without a stretched child there is free width again, so the horizontal alignment shows. The
    // last child ends at the right edge, 300 - 10 = 290, and is centred vertically at (50 - 20) /
    // 2 = 15.
    l->setStretch(c, 0);
    l->setHorizontalAlign(HAlign::Right);
    l->setVerticalAlign(VAlign::Middle);
    l->setGeometry(QRect(0, 0, 300, 50));
    QCOMPARE(c->geometry(), QRect(290, 15, 10, 20));
    QCOMPARE(l->sizeHint(), QSize(60 + 60 + 10 - 16, 20));
}

void TestKitLayout::hiddenChildTakesNoRoom()
{
    LayoutGroup g;
    auto *l = new VerticalLayout(&g);
    l->setGap(10);
    Quad *a = quad(&g, 40, 30), *b = quad(&g, 40, 30), *c = quad(&g, 40, 30);
    l->addWidget(a);
    l->addWidget(b);
    l->addWidget(c);
    g.show();
    b->hide();
    l->setGeometry(QRect(0, 0, 100, 300));
    // The hidden child drops its gap as well as its height: 30 + 10 = 40. Had the gap stayed, this
    // would be 50.
    QCOMPARE(c->y(), 40);
    QCOMPARE(l->sizeHint().height(), 70);
}

void TestKitLayout::tiledRows_fillsRowsAndCentresTheGrid()
{
    LayoutGroup g;
    auto *l = new TiledRowsLayout(&g);
    l->setGap(10);
    l->setPaddings(20, 0, 20, 0);
    l->setHorizontalAlign(HAlign::Center);
    QList<Quad *> tiles;
    for (int i = 0; i < 5; ++i) {
        tiles.append(quad(&g, 100, 50));
        l->addWidget(tiles.last());
    }
    // 3 tiles fit in 344 (3 * 100 + 2 * 10 = 320), so two rows; the grid is centred.
    l->setGeometry(QRect(0, 0, 344, 500));
    QCOMPARE(tiles.at(0)->geometry(), QRect(12, 20, 100, 50)); // (344 - 320) / 2
    QCOMPARE(tiles.at(2)->x(), 12 + 220);
    // The short last row starts at the same x as the first, because the grid is centred as a
    // whole; two tiles centred by themselves would start at (344 - 210) / 2 = 67.
    QCOMPARE(tiles.at(3)->geometry().topLeft(), QPoint(12, 80));
    QCOMPARE(l->heightForWidth(344), 20 + 50 + 10 + 50 + 20);
    // Narrower: two per row, three rows.
    QCOMPARE(l->heightForWidth(250), 20 + 3 * 50 + 2 * 10 + 20);
    // A width smaller than one tile still yields one column, so the five tiles stack into five
    // rows.
    QCOMPARE(l->heightForWidth(50), 20 + 5 * 50 + 4 * 10 + 20);
}

void TestKitLayout::tiledRows_requestedColumnsAndTileAlignment()
{
    LayoutGroup g;
    auto *l = new TiledRowsLayout(&g);
    // The request limits the columns to two, although a width of 1000 has room for more tiles.
    l->setRequestedColumnCount(2);
    l->setTileHorizontalAlign(HAlign::Center);
    l->setTileVerticalAlign(VAlign::Bottom);
    Quad *big = quad(&g, 100, 80), *small = quad(&g, 40, 20);
    l->addWidget(big);
    l->addWidget(small);
    l->setGeometry(QRect(0, 0, 1000, 500));
    // Tiles are as large as the largest child; the small one is centred at the bottom of its tile.
    QCOMPARE(small->geometry(), QRect(100 + 30, 60, 40, 20));
    // Square tiles take the longer side, so 100 x 80 becomes 100 x 100 and the bottom-aligned
    // child moves from 60 to 80. The rectangle passed next is unchanged, yet the children have to
    // be placed again.
    l->setUseSquareTiles(true);
    l->setGeometry(QRect(0, 0, 1000, 500));
    QCOMPARE(small->geometry(), QRect(100 + 30, 80, 40, 20));
}

void TestKitLayout::anchor_edgesCentresAndPercentSizes()
{
    LayoutGroup g;
    auto *l = new AnchorLayout(&g);
    Quad *fill = quad(&g, 10, 10), *corner = quad(&g, 30, 20), *centred = quad(&g, 40, 40),
         *half = quad(&g, 5, 5);
    // An anchor that is not set leaves that side free. With both opposite sides set, the child's
    // own size is ignored: 200 - 10 - 20 = 170 wide and 100 - 5 - 5 = 90 high.
    AnchorLayout::Anchors a;
    a.left = 10;
    a.right = 20;
    a.top = 5;
    a.bottom = 5;
    l->addWidget(fill, a);
    AnchorLayout::Anchors b;
    b.right = 0;
    b.bottom = 10;
    l->addWidget(corner, b);
    // Centre anchors are offsets from the middle of the area: (200 - 40) / 2 + 10 = 90 across and
    // (100 - 40) / 2 = 30 down.
    AnchorLayout::Anchors c;
    c.horizontalCenter = 10;
    c.verticalCenter = 0;
    l->addWidget(centred, c);
    // Percentages refer to the area, so 50 and 25 give 100 x 25. Without a horizontal anchor the
    // child stays at x = 0.
    AnchorLayout::Anchors d;
    d.percentWidth = 50;
    d.percentHeight = 25;
    d.top = 0;
    l->addWidget(half, d);
    l->setGeometry(QRect(0, 0, 200, 100));
    QCOMPARE(fill->geometry(), QRect(10, 5, 170, 90));
    QCOMPARE(corner->geometry(), QRect(170, 70, 30, 20));
    QCOMPARE(centred->geometry(), QRect(90, 30, 40, 40));
    QCOMPARE(half->geometry(), QRect(0, 0, 100, 25));
    // The size hint holds every child with its distances.
    QCOMPARE(l->sizeHint().width(), 10 + 10 + 20);
}

void TestKitLayout::groupAlpha_reachesOwnPaintedChildren()
{
    LayoutGroup g;
    auto *l = new VerticalLayout(&g);
    l->setHorizontalAlign(HAlign::Justify);
    Quad *q = quad(&g, 40, 20);
    auto *b = new Button(&g);
    b->setDefaultSkin(Skin::color(0x00FF00));
    b->setMinHeight(20);
    l->addWidget(q);
    l->addWidget(b);
    // Each child gets 20 of the 40 rows, so y = 10 samples the quad and y = 30 the button.
    g.resize(40, 40);
    Kit::setAlpha(&g, 0.5);
    const QImage img = Kit::renderToImage(&g);
    QVERIFY(qAbs(qAlpha(img.pixel(20, 10)) - 128) <= 2);
    QVERIFY(qAbs(qAlpha(img.pixel(20, 30)) - 128) <= 2);
    // Alphas multiply down the tree.
    Kit::setAlpha(q, 0.5);
    // 0.5 * 0.5 * 255 is about 64; the tolerance covers rounding at each step.
    QVERIFY(qAbs(qAlpha(Kit::renderToImage(&g).pixel(20, 10)) - 64) <= 2);
    Kit::setAlpha(&g, 0);
    QCOMPARE(qAlpha(Kit::renderToImage(&g).pixel(20, 30)), 0);
}

void TestKitLayout::groupBackgroundSkinIsBehindChildren()
{
    LayoutGroup g;
    g.setBackgroundSkin(Skin::color(0x0000FF));
    auto *l = new VerticalLayout(&g);
    l->setPadding(10);
    l->addWidget(quad(&g, 20, 20));
    g.resize(g.sizeHint());
    QCOMPARE(g.size(), QSize(40, 40));
    const QImage img = Kit::renderToImage(&g);
    // The mask drops the alpha byte of the ARGB pixel. (2, 2) lies in the padding, where the skin
    // shows, and (20, 20) inside the quad, which covers 10 to 29.
    QCOMPARE(img.pixel(2, 2) & 0xFFFFFFu, 0x0000FFu);
    QCOMPARE(img.pixel(20, 20) & 0xFFFFFFu, 0xFF0000u);
}

QTEST_MAIN(TestKitLayout)
#include "tst_kit_layout.moc"
