/*
 * Drives the kit's buttons, tabs, toggles and groups with simulated input, property calls and
 * offscreen rendering, and checks the resulting skins, geometry, signals and accessibility data.
 * Stylings go into one StyleRegistry owned by the test object, which is made current before each
 * test and emptied after it, so no styling leaks into the next test. A control takes its styling
 * when it is initialized, so the tests register stylings first, then initialize or build the
 * control, and then read its values. Signal spies are created at the point from which emissions
 * should count, so moving one changes the expected numbers.
 */
#include "kit/Button.h"
#include "kit/ButtonGroup.h"
#include "kit/Check.h"
#include "kit/KitRender.h"
#include "kit/Label.h"
#include "kit/Radio.h"
#include "kit/StyleRegistry.h"
#include "kit/TabBar.h"
#include "kit/ToggleButton.h"
#include "kit/ToggleGroup.h"
#include "kit/ToggleSwitch.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

namespace {

Skin red()
{
    return Skin::color(0xFF0000);
}

// An application check box with a class-wide lookup of its own and its own placement: a 64 px skin square at
// the left, the label after it.
class AppCheckBox : public Check
{
public:
    using Check::Check;
    // Makes the registry look under "CheckBox" instead of the key that Check uses, so an
    // application can style this class without touching other check boxes.
    QString styleLookupKey() const override { return QStringLiteral("CheckBox"); }
    Layout layoutContent(const QRectF &bounds) const override
    {
        // The skin covers just the square and not the whole bounds, and the icon shares its
        // rectangle. With bounds starting at 0 and a gap of 24, the label begins at x = 64 + 24 =
        // 88.
        Layout l;
        l.skin = QRectF(bounds.left(), bounds.top(), 64, 64);
        l.icon = l.skin;
        const QSizeF ls = measureLabel();
        l.label = QRectF(64 + gap(), bounds.top(), ls.width(), ls.height());
        return l;
    }
};

} // namespace

// QtTest runs the private slots in declaration order, calling init() and cleanup() around each
// test function and once per row where a matching _data slot supplies rows.
class TestKitControls : public QObject
{
    Q_OBJECT

private slots:
    void init() { StyleRegistry::setCurrent(&m_registry); }
    // Clearing matters beyond isolation: some stylings capture local variables of a test by
    // reference and must not be run once that test has returned.
    void cleanup()
    {
        m_registry.clear();
        StyleRegistry::setCurrent(nullptr);
    }

    void button_triggersOnlyOnReleaseInside();
    void button_skinPerState_data();
    void button_skinPerState();
    void button_pressedSkinDrawsAtHalfOpacity();
    void button_labelWithAmpersandStaysTextAndAccessible();
    void button_sizeHintCoversContentPaddingsAndMinimum_data();
    void button_sizeHintCoversContentPaddingsAndMinimum();
    void button_iconPositionPlacesIconBesideLabel_data();
    void button_iconPositionPlacesIconBesideLabel();
    void button_touchAreaReachesBeyondDrawnRect();
    void button_fallbackLookOnlyWithoutAnyStyling();
    void button_disabledStateUsesDisabledLabelAndIcon();
    void button_labelWrapsAndGrowsInHeight();
    void button_infiniteGapSpreadsLabelAndIconToTheEnds_data();
    void button_infiniteGapSpreadsLabelAndIconToTheEnds();
    void button_disabledIconAlphaDimsTheNormalIcon();

    void toggleButton_changedForTapAndCodeButNotForSameValue();
    void styling_eachClassUsesItsOwnEntry();

    void tabBar_setItemsSelectsFirstAndEmits();
    void tabBar_programmaticSelectionEmitsOnlyOnChange();
    void tabBar_tapOnSelectedTabKeepsIt();
    void tabBar_styleNamesForFirstMiddleLast_data();
    void tabBar_styleNamesForFirstMiddleLast();
    void tabBar_negativeGapOverlapsWithSelectedOnTop();
    void tabBar_itemIconsAndBarIconPositionWinOverStyling();
    void tabBar_replacingItemsFromItsOwnChangeHandlerIsSafe();
    void tabBar_tabsArePageTabsNamedByTheirLabels();

    void buttonGroup_buttonsCarryPartNameAndRunTheirTrigger();
    void buttonGroup_triggerReplacingItemsIsSafe();

    void toggleGroup_tapSelectsExclusively();
    void toggleGroup_programmaticChangesEmitOnce();
    void toggleGroup_addingSelectedItemToGroupWithSelection();
    void check_tapTogglesBothWays();
    void check_subclassWithOwnKeyAndPlacement();

    void toggleSwitch_tapMovesThumbToTheOtherEnd();
    void toggleSwitch_partsCarryFixedStyleNames();
    void toggleSwitch_slidingThumbEndsAtTarget();
    void toggleSwitch_disabledTextsDrawAtTheirDisabledAlpha();

private:
    StyleRegistry m_registry;
};

void TestKitControls::button_triggersOnlyOnReleaseInside()
{
    QWidget root;
    root.resize(300, 200);
    auto *b = new Button(QStringLiteral("Go"), &root);
    b->setGeometry(10, 10, 100, 40);
    QSignalSpy spy(b, &Button::triggered);

    // Positions are relative to the widget passed in. (50, 20) lies inside the 100 x 40 button,
    // while the release at (250, 150) lies outside it and so cancels the tap.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(50, 20));
    QVERIFY(b->isDown());
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(250, 150));
    QCOMPARE(spy.count(), 0);

    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(50, 20));
    QCOMPARE(spy.count(), 1);
}

// Covers which skin wins in each state and what happens when the state has no skin of its own: a
// pressed button falls back to the normal skin at half alpha, a disabled one to the normal skin at
// full alpha.
void TestKitControls::button_skinPerState_data()
{
    QTest::addColumn<bool>("withDownSkin");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("withDisabledSkin");
    QTest::addColumn<quint32>("color");
    QTest::addColumn<qreal>("alpha");
    QTest::newRow("normal") << false << false << true << false << 0xFF0000u << 1.0;
    QTest::newRow("down without down skin: normal at 0.5")
        << false << true << true << false << 0xFF0000u << 0.5;
    QTest::newRow("down with down skin") << true << true << true << false << 0x00FF00u << 1.0;
    QTest::newRow("disabled without disabled skin: normal")
        << false << false << false << false << 0xFF0000u << 1.0;
    QTest::newRow("disabled with disabled skin") << false << false << false << true << 0x0000FFu << 1.0;
}

void TestKitControls::button_skinPerState()
{
    QFETCH(bool, withDownSkin);
    QFETCH(bool, down);
    QFETCH(bool, enabled);
    QFETCH(bool, withDisabledSkin);
    QFETCH(quint32, color);
    QFETCH(qreal, alpha);
    Button b;
    b.setDefaultSkin(red());
    if (withDownSkin)
        b.setDownSkin(Skin::color(0x00FF00));
    if (withDisabledSkin)
        b.setDisabledSkin(Skin::color(0x0000FF));
    b.setDown(down);
    b.setEnabled(enabled);
    const Skin s = b.currentSkin();
    QCOMPARE(s.kind, Skin::Fill);
    // rgb() carries an opaque alpha in its top byte; the mask removes it so that the plain
    // 0xRRGGBB value can be compared. Translucency is held apart in the skin's alpha.
    QCOMPARE(s.fill.rgb() & 0xFFFFFFu, color);
    QCOMPARE(s.alpha, alpha);
}

// Checks the painted pixels, whereas the state table above checks just the chosen skin. The button
// has no label, so the pixel at (5, 5) shows the skin alone.
void TestKitControls::button_pressedSkinDrawsAtHalfOpacity()
{
    Button b;
    b.setDefaultSkin(Skin::color(0xFF0000));
    b.resize(40, 20);
    const QImage up = Kit::renderToImage(&b);
    b.setDown(true);
    const QImage down = Kit::renderToImage(&b);
    QCOMPARE(qAlpha(up.pixel(5, 5)), 255);
    // Half of 255 is 127.5, so a correct result may be 127 or 128; the tolerance of 2 also absorbs
    // rounding in the painting.
    QVERIFY2(qAbs(qAlpha(down.pixel(5, 5)) - 128) <= 2,
             qPrintable(QString::number(qAlpha(down.pixel(5, 5)))));
}

void TestKitControls::button_labelWithAmpersandStaysTextAndAccessible()
{
    Button b;
    // Qt's button text treats "&" as the mark of a keyboard mnemonic, so a label handed on
    // unchanged could lose the character and gain a shortcut.
    b.setLabel(QStringLiteral("Save & close"));
    QCOMPARE(b.label(), QStringLiteral("Save & close"));
    // No keyboard mnemonic from the label.
    QVERIFY(b.shortcut().isEmpty());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&b);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Save & close"));
}

// The rows vary one thing at a time: icon, direction, empty label, negative padding and minimum
// size. In the icon-only row an empty label adds neither width nor gap, so the hint is 20 + 2 * 12
// = 44 wide and 30 + 2 * 12 = 54 high.
void TestKitControls::button_sizeHintCoversContentPaddingsAndMinimum_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("position");
    QTest::addColumn<qreal>("pad");
    QTest::addColumn<QSizeF>("minSize");
    QTest::newRow("label only") << "Label" << int(Button::IconPosition::Left) << 12.0 << QSizeF();
    QTest::newRow("icon left") << "Label" << int(Button::IconPosition::Left) << 12.0 << QSizeF();
    QTest::newRow("icon top") << "Label" << int(Button::IconPosition::Top) << 12.0 << QSizeF();
    QTest::newRow("icon only: no gap") << "" << int(Button::IconPosition::Left) << 12.0 << QSizeF();
    // A negative padding makes the hint smaller than the content, here by 2 * 3 = 6 px in both
    // directions.
    QTest::newRow("negative padding") << "Label" << int(Button::IconPosition::Right) << -3.0 << QSizeF();
    QTest::newRow("minimum wins") << "Label" << int(Button::IconPosition::Left) << 0.0 << QSizeF(300, 96);
}

void TestKitControls::button_sizeHintCoversContentPaddingsAndMinimum()
{
    QFETCH(QString, label);
    QFETCH(int, position);
    QFETCH(qreal, pad);
    QFETCH(QSizeF, minSize);
    // The first two rows hold the same values and differ by their tag, so renaming "label only"
    // would give that row an icon.
    const bool withIcon = QByteArray(QTest::currentDataTag()) != "label only";
    Button b;
    b.setLabel(label);
    b.setGap(7);
    b.setPadding(pad);
    if (withIcon) {
        b.setDefaultIcon(Skin::color(0x00FF00));
        b.setIconSize(QSizeF(20, 30));
    }
    b.setIconPosition(Button::IconPosition(position));
    if (!minSize.isEmpty())
        b.setMinSize(minSize.width(), minSize.height());
    const QSizeF ls = b.measureLabel();
    const QSizeF is = withIcon ? QSizeF(20, 30) : QSizeF();
    // The gap counts between two parts, so it drops out when either the label or the icon is
    // missing.
    const qreal gap = (!ls.isEmpty() && withIcon) ? 7 : 0;
    QSizeF content;
    // A top icon stacks the parts: the heights and the gap add up while the wider part sets the
    // width. Beside the label it is the other way round.
    if (position == int(Button::IconPosition::Top))
        content = QSizeF(qMax(is.width(), ls.width()), is.height() + gap + ls.height());
    else
        content = QSizeF(is.width() + gap + ls.width(), qMax(is.height(), ls.height()));
    // Rounding up keeps a fractional text width from being cut off. A row without a minimum has
    // QSizeF(), which is -1 x -1 and loses against the content in qMax.
    const QSize expected(qCeil(qMax(minSize.width(), content.width() + 2 * pad)),
                         qCeil(qMax(minSize.height(), content.height() + 2 * pad)));
    // In the "minimum wins" row the short label and the 20 x 30 icon stay below 300 x 96, so the
    // minimum becomes the hint.
    QCOMPARE(b.sizeHint(), expected);
}

void TestKitControls::button_iconPositionPlacesIconBesideLabel_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("left") << int(Button::IconPosition::Left);
    QTest::newRow("right") << int(Button::IconPosition::Right);
    QTest::newRow("top") << int(Button::IconPosition::Top);
    QTest::newRow("bottom") << int(Button::IconPosition::Bottom);
}

void TestKitControls::button_iconPositionPlacesIconBesideLabel()
{
    QFETCH(int, position);
    Button b(QStringLiteral("Upload"));
    b.setDefaultIcon(Skin::color(0x00FF00));
    b.setIconSize(QSizeF(24, 24));
    b.setGap(10);
    b.setIconPosition(Button::IconPosition(position));
    // Larger than the content in both directions, so there is spare room and the centring check at
    // the end means something. The centre is (100, 60).
    b.resize(200, 120);
    // Asks for the layout directly, so the rectangles can be checked without showing or painting
    // the button.
    const Button::Layout l = b.layoutContent(QRectF(b.rect()));
    // Icons snap to whole pixels, so allow half a pixel.
    auto near = [](qreal a, qreal b) { return qAbs(a - b) <= 0.5; };
    // Each case measures from the edge of the first part to the facing edge of the second, which
    // must be the gap of 10 apart.
    switch (Button::IconPosition(position)) {
    case Button::IconPosition::Left:
        QVERIFY(near(l.icon.right() + 10, l.label.left()));
        break;
    case Button::IconPosition::Right:
        QVERIFY(near(l.label.right() + 10, l.icon.left()));
        break;
    case Button::IconPosition::Top:
        QVERIFY(near(l.icon.bottom() + 10, l.label.top()));
        break;
    case Button::IconPosition::Bottom:
        QVERIFY(near(l.label.bottom() + 10, l.icon.top()));
        break;
    }
    // The block is centred in the button.
    const QRectF block = l.icon.united(l.label);
    QVERIFY(qAbs(block.center().x() - 100) <= 1);
    QVERIFY(qAbs(block.center().y() - 60) <= 1);
}

void TestKitControls::button_touchAreaReachesBeyondDrawnRect()
{
    QWidget root;
    root.resize(300, 300);
    // The drawn button covers 100 to 140 on both axes. With 24 px added on each side, its touch
    // area runs from 76 to 164.
    auto *b = new Button(&root);
    b->setGeometry(100, 100, 40, 40);
    b->setMinTouchSize(88, 88); // 24 px beyond each side
    root.show();
    QSignalSpy spy(b, &Button::triggered);

    // The click goes to the parent at x = 80, which is outside the button but inside its touch
    // area, so the button has to react to mouse events its parent receives.
    QTest::mouseClick(&root, Qt::LeftButton, {}, QPoint(80, 120));
    QCOMPARE(spy.count(), 1);
    QTest::mouseClick(&root, Qt::LeftButton, {}, QPoint(120, 160));
    QCOMPARE(spy.count(), 2);
    // Outside the 88 x 88 area.
    QTest::mouseClick(&root, Qt::LeftButton, {}, QPoint(70, 120));
    // x = 70 lies left of the area's edge at 76, so the count stays at 2.
    QCOMPARE(spy.count(), 2);
    // A touch that starts in the area but ends outside it is no tap.
    QTest::mousePress(&root, Qt::LeftButton, {}, QPoint(80, 120));
    QTest::mouseRelease(&root, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(spy.count(), 2);
    // Without a minimum touch size the parent's area stays the parent's.
    b->setMinTouchSize(0, 0);
    // x = 90 would be inside the former area from 76 to 164 but is outside the drawn button, so a
    // trigger here would mean that the old area was still active.
    QTest::mouseClick(&root, Qt::LeftButton, {}, QPoint(90, 120));
    QCOMPARE(spy.count(), 2);
}

void TestKitControls::button_fallbackLookOnlyWithoutAnyStyling()
{
    // No styling for buttons at all: the built-in neutral skin.
    Button plain;
    // Initialization looks up the styling. With an empty registry nothing is found, and the button
    // supplies a filled skin itself.
    plain.ensureInitialized();
    QCOMPARE(plain.currentSkin().kind, Skin::Fill);

    // A registered but empty styling (an icon-only look) must not get the fallback skin.
    m_registry.add(QStringLiteral("Button"), QStringLiteral("button-icon-only"), [](QWidget *) {});
    Button iconOnly;
    iconOnly.setStyleName(QStringLiteral("button-icon-only"));
    iconOnly.ensureInitialized();
    // What counts is that an entry was found, not what it did: this styling sets nothing, yet the
    // button is themed and stays without a skin.
    QVERIFY(iconOnly.isThemed());
    QCOMPARE(iconOnly.currentSkin().kind, Skin::None);

    // A default styling sets its skin; an unregistered name falls back to it.
    m_registry.setDefault(QStringLiteral("Button"), [](QWidget *w) {
        static_cast<Button *>(w)->setDefaultSkin(Skin::color(0x123456));
    });
    // No styling is registered as "button-content", so the default registered for "Button"
    // applies.
    Button styled;
    styled.setStyleName(QStringLiteral("button-content"));
    styled.ensureInitialized();
    QCOMPARE(styled.currentSkin().fill.rgb() & 0xFFFFFFu, 0x123456u);
}

void TestKitControls::button_disabledStateUsesDisabledLabelAndIcon()
{
    Button b(QStringLiteral("Date"));
    TextFormat normal(QString(), 20, 0x111111);
    // Size and font match the normal format and just the colour differs, so the comparison below
    // depends on the colour.
    TextFormat disabled(QString(), 20, 0x999999);
    b.setTextFormat(normal);
    b.setDisabledTextFormat(disabled);
    b.setDisabledLabelAlpha(0.5);
    // The down value differs from both 1.0 and the disabled 0.5, so each check below can be met by
    // one state alone.
    b.setDownLabelAlpha(0.25);
    b.setDefaultIcon(Skin::color(0x00FF00));
    b.setDisabledIcon(Skin::color(0x00FF00, 0.5));
    QCOMPARE(b.currentTextFormat(), normal);
    QCOMPARE(b.currentLabelAlpha(), 1.0);
    b.setDown(true);
    QCOMPARE(b.currentLabelAlpha(), 0.25);
    // Released before disabling, so the values that follow come from the disabled state by itself.
    b.setDown(false);
    b.setEnabled(false);
    QCOMPARE(b.currentTextFormat(), disabled);
    QCOMPARE(b.currentLabelAlpha(), 0.5);
    QCOMPARE(b.currentIcon().alpha, 0.5);
}

void TestKitControls::button_labelWrapsAndGrowsInHeight()
{
    Button b(QStringLiteral("A rather long label that cannot fit on one line of a narrow tab"));
    b.setLabelWordWrap(true);
    b.setPadding(4);
    QVERIFY(b.hasHeightForWidth());
    // At 2000 px the label fits on one line, which gives the reference height.
    const int oneLine = b.heightForWidth(2000);
    const int narrow = b.heightForWidth(80);
    // The padding of 4 above and below accounts for 8 px of the reference, so oneLine - 8 is the
    // height of one line of text. Exceeding twice that at 80 px shows that the label wrapped.
    QVERIFY2(narrow > 2 * (oneLine - 8), qPrintable(QStringLiteral("%1 vs %2").arg(narrow).arg(oneLine)));
    // A negative leading pulls the lines together.
    b.setLabelLeading(-4);
    // Leading acts between lines, so the comparison is made at the width where the label takes
    // several of them.
    QVERIFY(b.heightForWidth(80) < narrow);
}

void TestKitControls::button_infiniteGapSpreadsLabelAndIconToTheEnds_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("icon right") << int(Button::IconPosition::Right);
    QTest::newRow("icon left") << int(Button::IconPosition::Left);
    QTest::newRow("icon top") << int(Button::IconPosition::Top);
}

void TestKitControls::button_infiniteGapSpreadsLabelAndIconToTheEnds()
{
    QFETCH(int, position);
    Button b(QStringLiteral("Trade fair visitor"));
    b.setDefaultIcon(Skin::color(0x00FF00));
    b.setIconSize(QSizeF(24, 24));
    b.setIconPosition(Button::IconPosition(position));
    b.setHorizontalAlign(Qt::AlignLeft);
    // The checks below rely on 10 px above and below and 16 px at the left and right, which add 20
    // to the height and 32 to the width of the hint.
    b.setPaddings(10, 16, 10, 16);
    b.setGap(Button::INFINITE_GAP);
    b.setMinGap(8);
    QVERIFY(b.hasInfiniteGap());
    // The natural size counts the least gap, so layouts get a finite size.
    const QSizeF label = b.measureLabel();
    // An infinite gap cannot go into a size, so the least gap of 8 takes its place. With the icon
    // at the side, the width is 32 + 24 + 8 plus the label width.
    const QSize hint = b.sizeHint();
    if (Button::IconPosition(position) == Button::IconPosition::Top)
        QCOMPARE(hint.height(), qCeil(20 + 24 + 8 + label.height()));
    else
        QCOMPARE(hint.width(), qCeil(32 + 24 + 8 + label.width()));

    b.resize(400, 160);
    // With room to spare, the two parts move to opposite padding edges. For a right icon in 400
    // px, the label starts at 16 and the icon ends at 384.
    const Button::Layout l = b.layoutContent(QRectF(b.rect()));
    auto near = [](qreal a, qreal e) { return qAbs(a - e) <= 0.5; };
    switch (Button::IconPosition(position)) {
    case Button::IconPosition::Right:
        QVERIFY(near(l.label.left(), 16));
        QVERIFY(near(l.icon.right(), 400 - 16));
        break;
    case Button::IconPosition::Left:
        QVERIFY(near(l.icon.left(), 16));
        QVERIFY(near(l.label.right(), 400 - 16));
        break;
    // Serves the top row: the icon starts at the upper padding and the label ends at 160 - 10 =
    // 150.
    default:
        QVERIFY(near(l.icon.top(), 10));
        QVERIFY(near(l.label.bottom(), 160 - 10));
        break;
    }
    // Too narrow for both: they keep the least gap rather than overlapping.
    b.resize(hint.width() - 40, hint.height());
    // The width is now 40 px below the natural size, so the parts cannot both fit at full size.
    // The distance is checked for the right-hand icon, with half a pixel allowed for snapping.
    const Button::Layout tight = b.layoutContent(QRectF(b.rect()));
    if (Button::IconPosition(position) == Button::IconPosition::Right)
        QVERIFY(tight.icon.left() - tight.label.right() >= 8 - 0.5);
}

void TestKitControls::button_disabledIconAlphaDimsTheNormalIcon()
{
    Button b(QStringLiteral("Choose"));
    b.setDefaultIcon(Skin::color(0x00FF00));
    // Dims whatever icon is in use when no separate disabled icon exists; the fill stays the same
    // and the alpha drops to 0.5.
    b.setDisabledIconAlpha(0.5);
    QCOMPARE(b.currentIcon().alpha, 1.0);
    b.setEnabled(false);
    QCOMPARE(b.currentIcon().alpha, 0.5);
    QCOMPARE(b.currentIcon().fill, QColor(0x00FF00));
    // A disabled icon of its own wins.
    b.setDisabledIcon(Skin::color(0x0000FF));
    // The dimming is not multiplied into a separate disabled icon, which keeps its own alpha of
    // 1.0.
    QCOMPARE(b.currentIcon().alpha, 1.0);
    QCOMPARE(b.currentIcon().fill, QColor(0x0000FF));
}

// A tap and a call from code go through the same signal, and the signal reports real changes of
// state.
void TestKitControls::toggleButton_changedForTapAndCodeButNotForSameValue()
{
    ToggleButton t(QStringLiteral("Tab"));
    t.resize(80, 40);
    t.setDefaultSkin(red());
    t.setSelectedSkin(Skin::color(0x0000FF));
    QSignalSpy spy(&t, &ToggleButton::changed);
    QTest::mouseClick(&t, Qt::LeftButton);
    QVERIFY(t.isSelected());
    QCOMPARE(t.currentSkin().fill.rgb() & 0xFFFFFFu, 0x0000FFu);
    // The tap has already selected the button, so setting the same value again must leave the
    // count at 1.
    t.setSelected(true);
    QCOMPARE(spy.count(), 1);
    t.setSelected(false);
    QCOMPARE(spy.count(), 2);
    // The signal's argument is the new state, here false after the deselection.
    QCOMPARE(spy.at(1).at(0).toBool(), false);

    // With toggling off, a tap leaves the selection alone, although the button can still be
    // selected by code.
    t.setToggle(false);
    QTest::mouseClick(&t, Qt::LeftButton);
    QVERIFY(!t.isSelected());
}

// Gives each key a different gap, so a control that fell back to the key of a base class would
// show the wrong number. AppCheckBox must get 5 and not the 3 registered for Check.
void TestKitControls::styling_eachClassUsesItsOwnEntry()
{
    // Builds a styling that holds its own copy of the gap. The cast to Button is valid for each
    // class registered here, since they all derive from it.
    auto gapStyler = [](qreal gap) { return [gap](QWidget *w) { static_cast<Button *>(w)->setGap(gap); }; };
    m_registry.setDefault(QStringLiteral("Button"), gapStyler(1));
    m_registry.setDefault(QStringLiteral("ToggleButton"), gapStyler(2));
    m_registry.setDefault(QStringLiteral("Check"), gapStyler(3));
    m_registry.setDefault(QStringLiteral("Radio"), gapStyler(4));
    m_registry.setDefault(QStringLiteral("CheckBox"), gapStyler(5));
    Button b;
    ToggleButton t;
    Check c;
    Radio r;
    AppCheckBox app;
    // StyleTarget is the common base through which controls of different classes can be
    // initialized in one loop.
    for (StyleTarget *x : std::initializer_list<StyleTarget *>{&b, &t, &c, &r, &app})
        x->ensureInitialized();
    QCOMPARE(b.gap(), 1.0);
    QCOMPARE(t.gap(), 2.0);
    QCOMPARE(c.gap(), 3.0);
    QCOMPARE(r.gap(), 4.0);
    QCOMPARE(app.gap(), 5.0);
}

namespace {
// Makes n items without icons, labelled "Tab 0" onwards. Each carries its own index under
// "screen", which lets a test tell which item is selected.
QList<TabBarItem> tabItems(int n)
{
    QList<TabBarItem> items;
    for (int i = 0; i < n; ++i)
        items.append({QStringLiteral("Tab %1").arg(i), Skin(), Skin(), {{QStringLiteral("screen"), i}}});
    return items;
}
} // namespace

void TestKitControls::tabBar_tabsArePageTabsNamedByTheirLabels()
{
    TabBar bar;
    bar.setItems(tabItems(3));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&bar);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(bar.tabAt(i));
        QVERIFY(tab);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), QStringLiteral("Tab %1").arg(i));
        // setItems() has selected the first tab, so index 0 alone reports itself as selected.
        QCOMPARE(tab->state().selected, i == 0);
    }
    // The press action chooses the tab, as a tap does.
    QSignalSpy spy(&bar, &TabBar::changed);
    // Goes through the accessibility interface, the way assistive software would, and must end in
    // the same selection and a single signal.
    QAccessibleInterface *last = QAccessible::queryAccessibleInterface(bar.tabAt(2));
    QVERIFY(last->actionInterface());
    last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(bar.selectedIndex(), 2);
    QCOMPARE(spy.count(), 1);
    QVERIFY(last->state().selected);
    // A toggle button outside a tab bar stays a button.
    ToggleButton loose(QStringLiteral("Alone"));
    // The same class reports a different role without a tab bar around it, so the role depends on
    // where the button lives.
    QVERIFY(QAccessible::queryAccessibleInterface(&loose)->role() != QAccessible::PageTab);
}

void TestKitControls::tabBar_setItemsSelectsFirstAndEmits()
{
    TabBar bar;
    // Created before the first setItems(), because the selection made by that call is itself under
    // test.
    QSignalSpy spy(&bar, &TabBar::changed);
    bar.setItems(tabItems(3));
    QCOMPARE(bar.selectedIndex(), 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
    QVERIFY(bar.tabAt(0)->isSelected());
    QCOMPARE(bar.selectedItem().extra.value(QStringLiteral("screen")).toInt(), 0);

    // New items select the first tab again, even when the index stays 0.
    bar.setItems(tabItems(2));
    // The index was 0 and is 0 again, but the item behind it is a new one, so listeners have to be
    // told.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(bar.tabCount(), 2);

    bar.setItems({});
    // An empty bar has no selection; the index becomes -1 and that change is signalled too.
    QCOMPARE(bar.selectedIndex(), -1);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(2).at(0).toInt(), -1);
}

void TestKitControls::tabBar_programmaticSelectionEmitsOnlyOnChange()
{
    TabBar bar;
    bar.setItems(tabItems(3));
    // Created after setItems(), so the emission for the initial selection is not part of the
    // counts.
    QSignalSpy spy(&bar, &TabBar::changed);
    bar.setSelectedIndex(2);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QVERIFY(bar.tabAt(2)->isSelected());
    QVERIFY(!bar.tabAt(0)->isSelected());
    bar.setSelectedIndex(2);
    QCOMPARE(spy.count(), 1);
    // -1 is a valid request that clears the selection, and it counts as a change because tab 2 was
    // selected.
    bar.setSelectedIndex(-1);
    QCOMPARE(spy.count(), 2);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!bar.tabAt(i)->isSelected());
    bar.setSelectedIndex(7); // out of range: none
    // An index outside 0 to 2 is treated as -1. The selection is already empty at this point, so
    // nothing changes and nothing is emitted.
    QCOMPARE(spy.count(), 2);
}

void TestKitControls::tabBar_tapOnSelectedTabKeepsIt()
{
    TabBar bar;
    // Gives the tabs an area to be hit, since a click without a position goes to the centre of the
    // widget.
    bar.resize(300, 50);
    bar.setItems(tabItems(3));
    QSignalSpy spy(&bar, &TabBar::changed);
    // A toggle button by itself would switch off here; inside a bar the tap must leave the tab
    // selected and emit nothing.
    QTest::mouseClick(bar.tabAt(0), Qt::LeftButton);
    QCOMPARE(bar.selectedIndex(), 0);
    QVERIFY(bar.tabAt(0)->isSelected());
    QCOMPARE(spy.count(), 0);
    QTest::mouseClick(bar.tabAt(1), Qt::LeftButton);
    QCOMPARE(bar.selectedIndex(), 1);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!bar.tabAt(0)->isSelected());
}

// The rows fix the precedence: a lone tab takes the first name if there is one and otherwise the
// last, and an end tab whose own name is empty takes the middle name.
void TestKitControls::tabBar_styleNamesForFirstMiddleLast_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("three") << 3 << "tab-first"
                           << "tab-last" << QStringList{"tab-first", "tab", "tab-last"};
    QTest::newRow("two") << 2 << "tab-first"
                         << "tab-last" << QStringList{"tab-first", "tab-last"};
    QTest::newRow("single tab is first") << 1 << "tab-first"
                                         << "tab-last" << QStringList{"tab-first"};
    QTest::newRow("single tab without first name is last") << 1 << ""
                                                           << "tab-last" << QStringList{"tab-last"};
    QTest::newRow("no first name") << 3 << ""
                                   << "tab-last" << QStringList{"tab", "tab", "tab-last"};
    QTest::newRow("no last name") << 3 << "tab-first"
                                  << "" << QStringList{"tab-first", "tab", "tab"};
}

void TestKitControls::tabBar_styleNamesForFirstMiddleLast()
{
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, expected);
    QStringList styled;
    // Each styling records its name when it runs. They have to be registered before the bar
    // creates its tabs, or the lookup would find nothing.
    for (const QString &name :
         {QStringLiteral("tab-first"), QStringLiteral("tab"), QStringLiteral("tab-last")})
        m_registry.add(QStringLiteral("ToggleButton"), name,
                       [name, &styled](QWidget *) { styled.append(name); });
    TabBar bar;
    bar.setTabStyleNames(first, QStringLiteral("tab"), last);
    bar.setItems(tabItems(count));
    QStringList names;
    for (int i = 0; i < bar.tabCount(); ++i)
        names += bar.tabAt(i)->styleNames();
    // Compares the names the tabs carry; the comparison after it covers the stylings that really
    // ran, in order of creation.
    QCOMPARE(names, expected);
    // Each tab was styled by its name when it was created.
    QCOMPARE(styled, expected);
}

void TestKitControls::tabBar_negativeGapOverlapsWithSelectedOnTop()
{
    QWidget root;
    root.resize(400, 100);
    auto *bar = new TabBar(&root);
    // A negative gap makes neighbours overlap by 30 px, so the tabs have to be wider than a third
    // of the bar to fill it.
    bar->setGap(-30);
    bar->setItems(tabItems(3));
    bar->setGeometry(0, 0, 300, 50);
    root.show();
    // (300 + 2 * 30) / 3 = 120 per tab.
    QCOMPARE(bar->tabAt(0)->geometry(), QRect(0, 0, 120, 50));
    // Each tab starts 120 - 30 = 90 px after the one before, and the last ends at 180 + 120 = 300,
    // the right edge of the bar.
    QCOMPARE(bar->tabAt(1)->geometry(), QRect(90, 0, 120, 50));
    QCOMPARE(bar->tabAt(2)->geometry(), QRect(180, 0, 120, 50));
    // The overlap of tabs 0 and 1 shows the selected one.
    QCOMPARE(bar->childAt(100, 25), bar->tabAt(0));
    bar->setSelectedIndex(1);
    // childAt() returns the topmost child. x = 100 lies in both tab 0 (0 to 120) and tab 1 (90 to
    // 210), so the answer shows which one is stacked on top.
    QCOMPARE(bar->childAt(100, 25), bar->tabAt(1));
    // x = 200 is shared by tab 1 and tab 2 (180 to 300), so the selected middle tab has to be
    // above both neighbours.
    QCOMPARE(bar->childAt(200, 25), bar->tabAt(1));
    bar->setSelectedIndex(2);
    QCOMPARE(bar->childAt(200, 25), bar->tabAt(2));

    // Vertical bars stack the tabs the same way.
    bar->setDirection(Qt::Vertical);
    bar->setGeometry(0, 0, 50, 300);
    // The bar is 300 px long in this direction as well, so the same numbers now apply to y and
    // height.
    QCOMPARE(bar->tabAt(1)->geometry(), QRect(0, 90, 50, 120));
}

void TestKitControls::tabBar_itemIconsAndBarIconPositionWinOverStyling()
{
    m_registry.add(QStringLiteral("ToggleButton"), QStringLiteral("tab-main"), [](QWidget *w) {
        auto *t = static_cast<ToggleButton *>(w);
        t->setIconPosition(Button::IconPosition::Left);
        t->setGap(8);
    });
    TabBar bar;
    bar.setTabStyleName(QStringLiteral("tab-main"));
    // Conflicts on purpose with the Left position set by the styling. The bar's value has to win,
    // while the gap of 8, which the bar does not set, stays as styled.
    bar.setTabIconPosition(Button::IconPosition::Top);
    QList<TabBarItem> items = tabItems(2);
    items[0].icon = Skin::color(0x111111);
    items[0].selectedIcon = Skin::color(0x222222);
    bar.setItems(items);
    ToggleButton *tab = bar.tabAt(0);
    QCOMPARE(tab->iconPosition(), Button::IconPosition::Top);
    QCOMPARE(tab->gap(), 8.0);
    QCOMPARE(tab->label(), QStringLiteral("Tab 0"));
    // The first tab is selected on creation and so shows its selected icon; choosing the other tab
    // brings back the normal one.
    QCOMPARE(tab->currentIcon().fill.rgb() & 0xFFFFFFu, 0x222222u); // selected
    bar.setSelectedIndex(1);
    QCOMPARE(tab->currentIcon().fill.rgb() & 0xFFFFFFu, 0x111111u);
}

void TestKitControls::tabBar_replacingItemsFromItsOwnChangeHandlerIsSafe()
{
    TabBar bar;
    bar.resize(300, 40);
    bar.setItems(tabItems(3));
    int calls = 0;
    // The tap emits index 2, and the handler then replaces the items while the tapped tab is still
    // handling its event. That replacement emits index 0, which gives two calls; the counter keeps
    // the handler from replacing the items again.
    connect(&bar, &TabBar::changed, &bar, [&](int index) {
        if (++calls == 1 && index == 2)
            bar.setItems(tabItems(2)); // deletes the tab whose tap is being handled
    });
    QTest::mouseClick(bar.tabAt(2), Qt::LeftButton);
    // Runs deletions postponed with deleteLater() now, as no event loop runs in this test to do
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(bar.tabCount(), 2);
    QCOMPARE(bar.selectedIndex(), 0);
    QCOMPARE(calls, 2);
}

void TestKitControls::buttonGroup_buttonsCarryPartNameAndRunTheirTrigger()
{
    QCOMPARE(ButtonGroup::BUTTON_STYLE_NAME, QStringLiteral("kit-button-group-button"));
    // The styling sets a least height of 50, which makes the button geometry below predictable
    // whatever the font.
    m_registry.add(QStringLiteral("Button"), ButtonGroup::BUTTON_STYLE_NAME,
                   [](QWidget *w) { static_cast<Button *>(w)->setMinHeight(50); });
    ButtonGroup g;
    g.setGap(10);
    QStringList ran;
    // Each item holds a label, an icon, extra data and the function to run when its button is
    // pressed.
    g.setItems({{QStringLiteral("Camera"), Skin(), {}, [&] { ran << QStringLiteral("camera"); }},
                {QStringLiteral("Library"), Skin(), {{QStringLiteral("id"), 2}}, [&] {
                     ran << QStringLiteral("library");
                 }}});
    // The extra 40 px beyond the natural width shows that the buttons stretch to the width of the
    // group.
    g.resize(g.sizeHint().width() + 40, g.sizeHint().height());
    g.show();
    QCOMPARE(g.count(), 2);
    Button *second = g.buttonAt(1);
    QVERIFY(second->hasStyleName(ButtonGroup::BUTTON_STYLE_NAME));
    QCOMPARE(second->label(), QStringLiteral("Library"));
    // Vertical by default: full width, stacked with the gap, each at least the styled height.
    QCOMPARE(g.buttonAt(0)->geometry(), QRect(0, 0, g.width(), 50));
    // The second button starts below the first one's 50 px and the gap of 10, at y = 60.
    QCOMPARE(second->geometry(), QRect(0, 60, g.width(), 50));

    QSignalSpy spy(&g, &ButtonGroup::triggered);
    QTest::mouseClick(second, Qt::LeftButton);
    // A press does two things: it runs the item's own function and emits the group's signal with
    // the button's index. The other item's function must not run.
    QCOMPARE(ran, QStringList{QStringLiteral("library")});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);

    g.setDirection(Qt::Horizontal);
    g.resize(210, 50);
    // Side by side, the buttons share what the gap leaves: (210 - 10) / 2 = 100 each, so the
    // second starts at 110.
    QCOMPARE(second->geometry(), QRect(110, 0, 100, 50));
}

void TestKitControls::buttonGroup_triggerReplacingItemsIsSafe()
{
    ButtonGroup g;
    g.resize(200, 100);
    // The item's function replaces the items of the very group that is calling it, so the pressed
    // button goes away in the middle of its own press.
    g.setItems({{QStringLiteral("Replace"), Skin(), {}, [&] {
                     g.setItems({{QStringLiteral("New"), Skin(), {}, {}}});
                 }}});
    QSignalSpy spy(&g, &ButtonGroup::triggered);
    QTest::mouseClick(g.buttonAt(0), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(g.count(), 1);
    QCOMPARE(g.buttonAt(0)->label(), QStringLiteral("New"));
    // The signal still has to arrive once, even though the button that caused it has been
    // replaced.
    QCOMPARE(spy.count(), 1);
}

void TestKitControls::toggleGroup_tapSelectsExclusively()
{
    ToggleGroup group;
    Radio a(QStringLiteral("a")), b(QStringLiteral("b"));
    a.resize(100, 30);
    b.resize(100, 30);
    a.setToggleGroup(&group);
    b.setToggleGroup(&group);
    // Unlike a tab bar, a group does not select its first member by itself.
    QCOMPARE(group.selectedIndex(), -1);
    QSignalSpy spy(&group, &ToggleGroup::changed);
    QTest::mouseClick(&b, Qt::LeftButton);
    // Indexes follow the order of joining, so `b` is 1.
    QCOMPARE(group.selectedIndex(), 1);
    QCOMPARE(spy.count(), 1);
    QTest::mouseClick(&a, Qt::LeftButton);
    QVERIFY(a.isSelected());
    QVERIFY(!b.isSelected());
    // Selecting `a` also deselects `b`, yet the group reports this as one change.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
    // A tap on the selected radio keeps it.
    QTest::mouseClick(&a, Qt::LeftButton);
    QVERIFY(a.isSelected());
    QCOMPARE(spy.count(), 2);
}

void TestKitControls::toggleGroup_programmaticChangesEmitOnce()
{
    ToggleGroup group;
    // Created on the heap because the test deletes one of them itself; the other two are freed by
    // their parent widget.
    auto *a = new Radio;
    auto *b = new Radio;
    auto *c = new Radio;
    QWidget owner;
    for (Radio *r : {a, b, c}) {
        r->setParent(&owner);
        group.addItem(r);
    }
    QSignalSpy spy(&group, &ToggleGroup::changed);
    group.setSelectedIndex(0);
    QCOMPARE(spy.count(), 1);
    // Selecting the item directly, without going through the group, has to update the group's
    // index and deselect the former item.
    c->setSelected(true);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(group.selectedIndex(), 2);
    QVERIFY(!a->isSelected());
    // Deselecting the selected item by code clears the selection.
    c->setSelected(false);
    QCOMPARE(group.selectedIndex(), -1);
    QCOMPARE(spy.count(), 3);
    group.setSelectedIndex(1);
    QCOMPARE(spy.count(), 4);
    // Removing an earlier item shifts the index without a change of selection.
    group.removeItem(a);
    // `b` moves from index 1 to 0 when `a` leaves. The selected item is the same, so no signal is
    // sent; code that stores the index has to read it again after a removal.
    QCOMPARE(group.selectedIndex(), 0);
    QCOMPARE(group.selectedItem(), b);
    QCOMPARE(spy.count(), 4);
    // Removing the selected item leaves none selected.
    group.removeItem(b);
    QCOMPARE(group.selectedIndex(), -1);
    QCOMPARE(spy.count(), 5);
    // A destroyed item leaves the group.
    delete c;
    // `a` and `b` were removed above, so `c` was the last member, and the group must not keep a
    // pointer to it.
    QCOMPARE(group.count(), 0);
}

void TestKitControls::toggleGroup_addingSelectedItemToGroupWithSelection()
{
    ToggleGroup group;
    Radio a, b, c;
    // Selected before it joins, so an empty group has to take over the selection that the item
    // brings along.
    a.setSelected(true);
    group.addItem(&a);
    QCOMPARE(group.selectedIndex(), 0);
    b.setSelected(true);
    group.addItem(&b);
    // When two selected items meet, the one already in the group stays and the newcomer is
    // deselected.
    QVERIFY(!b.isSelected());
    QCOMPARE(group.selectedIndex(), 0);
    group.addItem(&c);
    QCOMPARE(group.count(), 3);
}

// A check box outside a group can be switched off by a second tap, whereas a selected radio button
// in a group stays selected.
void TestKitControls::check_tapTogglesBothWays()
{
    Check c(QStringLiteral("Newsletter"));
    c.resize(200, 40);
    QSignalSpy spy(&c, &Check::changed);
    QTest::mouseClick(&c, Qt::LeftButton);
    QVERIFY(c.isSelected());
    QTest::mouseClick(&c, Qt::LeftButton);
    QVERIFY(!c.isSelected());
    QCOMPARE(spy.count(), 2);
}

void TestKitControls::check_subclassWithOwnKeyAndPlacement()
{
    // Blue is registered under the base class's key as a decoy: it would show up in the picture if
    // the subclass were looked up as "Check".
    m_registry.setDefault(QStringLiteral("Check"),
                          [](QWidget *w) { static_cast<Check *>(w)->setDefaultSkin(Skin::color(0x0000FF)); });
    m_registry.setDefault(QStringLiteral("CheckBox"), [](QWidget *w) {
        auto *c = static_cast<Check *>(w);
        c->setDefaultSkin(Skin::color(0xFF0000));
        c->setGap(24);
    });
    AppCheckBox box(QStringLiteral("Option"));
    box.ensureInitialized();
    box.resize(300, 64);
    const QImage img = Kit::renderToImage(&box);
    // Its own styling (red), its own placement (a 64 px square at the left only).
    QCOMPARE(img.pixel(10, 10) & 0xFFFFFFu, 0xFF0000u);
    // The skin ends at x = 64, so a pixel far to the right must stay fully transparent. A skin
    // drawn over the whole 300 px would fail here.
    QCOMPARE(qAlpha(img.pixel(290, 10)), 0);
}

void TestKitControls::toggleSwitch_tapMovesThumbToTheOtherEnd()
{
    ToggleSwitch s;
    // A duration of 0 puts the thumb at its end position at once, so its geometry can be read
    // right after the tap.
    s.setToggleDuration(0);
    s.ensureInitialized();
    s.resize(160, 60);
    QSignalSpy spy(&s, &ToggleSwitch::changed);
    QCOMPARE(s.thumb()->x(), 0);
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(20, 30));
    QVERIFY(s.isSelected());
    QCOMPARE(spy.count(), 1);
    // QRect::right() is x + width - 1, so 1 is added to get the true edge, which must meet the
    // switch's width of 160.
    QCOMPARE(s.thumb()->geometry().right() + 1, 160);
    // The on track reaches from the start to the thumb's centre, the off track from there to the end.
    const int centre = s.thumb()->geometry().center().x();
    // One pixel is allowed because the centre of a thumb with an even width falls between two
    // pixels and is rounded.
    QVERIFY(qAbs(s.onTrack()->geometry().right() + 1 - centre) <= 1);
    QCOMPARE(s.onTrack()->x(), 0);
    QCOMPARE(s.offTrack()->geometry().right() + 1, 160);
    s.setSelected(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(s.thumb()->x(), 0);
}

void TestKitControls::toggleSwitch_disabledTextsDrawAtTheirDisabledAlpha()
{
    ToggleSwitch s;
    s.ensureInitialized();
    s.setDisabledLabelAlpha(0.5);
    // The switch creates two labels of its own, which are reached here as child widgets.
    const QList<Label *> texts = s.findChildren<Label *>();
    QCOMPARE(texts.size(), 2);
    for (Label *l : texts)
        QCOMPARE(Kit::effectiveAlpha(l), 1.0);
    s.setEnabled(false);
    for (Label *l : texts)
        QCOMPARE(Kit::effectiveAlpha(l), 0.5);
    s.setEnabled(true);
    for (Label *l : texts)
        QCOMPARE(Kit::effectiveAlpha(l), 1.0);
    // A switch inside a disabled form is disabled too.
    QWidget form;
    s.setParent(&form);
    // Disabling the parent reaches the switch through Qt's inherited enabled state, without a call
    // on the switch itself.
    form.setEnabled(false);
    for (Label *l : texts)
        QCOMPARE(Kit::effectiveAlpha(l), 0.5);
    // `form` is declared after `s` and so is destroyed first. As its child, the switch would be
    // deleted with it although it lives on the stack, so it has to be detached before the function
    // ends.
    s.setParent(nullptr);
}

void TestKitControls::toggleSwitch_partsCarryFixedStyleNames()
{
    // Stylings find the parts by these strings, so a changed value would leave the parts unstyled.
    QCOMPARE(ToggleSwitch::THUMB_STYLE_NAME, QStringLiteral("kit-toggle-switch-thumb"));
    QCOMPARE(ToggleSwitch::ON_TRACK_STYLE_NAME, QStringLiteral("kit-toggle-switch-on-track"));
    QCOMPARE(ToggleSwitch::OFF_TRACK_STYLE_NAME, QStringLiteral("kit-toggle-switch-off-track"));
    // The thumb and both tracks are looked up as "Button" and told apart by their style names. The
    // sizes of 60 and 64 differ so that the checks below show which part sets the height.
    m_registry.add(QStringLiteral("Button"), ToggleSwitch::THUMB_STYLE_NAME,
                   [](QWidget *w) { static_cast<Button *>(w)->setMinSize(60, 60); });
    m_registry.add(QStringLiteral("Button"), ToggleSwitch::ON_TRACK_STYLE_NAME,
                   [](QWidget *w) { static_cast<Button *>(w)->setDefaultSkin(Skin::color(0x00FF00)); });
    m_registry.add(QStringLiteral("Button"), ToggleSwitch::OFF_TRACK_STYLE_NAME,
                   [](QWidget *w) { static_cast<Button *>(w)->setMinSize(64, 64); });
    ToggleSwitch s;
    s.ensureInitialized();
    QVERIFY(s.thumb()->hasStyleName(ToggleSwitch::THUMB_STYLE_NAME));
    QCOMPARE(s.onTrack()->currentSkin().fill.rgb() & 0xFFFFFFu, 0x00FF00u);
    s.resize(s.sizeHint());
    QCOMPARE(s.thumb()->size(), QSize(60, 60));
    // The height follows the tallest part: 64 from the off track, not 60 from the thumb, which
    // keeps its own size.
    QCOMPARE(s.height(), 64);
    QVERIFY(s.width() >= 64 + 60);
}

void TestKitControls::toggleSwitch_slidingThumbEndsAtTarget()
{
    QWidget root;
    auto *s = new ToggleSwitch(&root);
    // Short but not zero, so the thumb takes the animated path that the tap test switches off.
    s->setToggleDuration(0.05);
    root.resize(200, 80);
    s->setGeometry(0, 0, 160, 60);
    root.show();
    // Waits until the window is really on screen, so the change of state happens on a visible
    // switch.
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    s->setSelected(true);
    // The thumb is still on its way when setSelected() returns. QTRY_COMPARE keeps handling events
    // until the progress reaches 1.0, and the end position is valid after that.
    QTRY_COMPARE(s->thumbProgress(), 1.0);
    QCOMPARE(s->thumb()->geometry().right() + 1, 160);
}

// Supplies a main() that creates the QApplication, which has to exist before a widget is built.
QTEST_MAIN(TestKitControls)
#include "tst_kit_controls.moc"
