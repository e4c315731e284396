/*
 * Lays out the phone's home controls, inherited from HomeBase, as one vertically centred column
 * under the logo. draw() works in two passes: it first adds up the heights, then places each
 * control from a running y. Both passes must measure with the same width, or the sum would not
 * match what is placed.
 */
#include "screens/HomePhone.h"

#include "Model.h"
#include "Theme.h"
#include "components/PickerListTitle.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/Label.h"

#include <cmath>

HomePhone::HomePhone(QWidget *parent) : HomeBase(parent) {}

HomePhone::~HomePhone() = default;

PickerList *HomePhone::createPicker(const QString &caption)
{
    auto *picker = new PickerListTitle(this);
    picker->setTitle(caption);
    return picker;
}

QString HomePhone::captionStyleName() const
{
    return Theme::LABEL_PREF_TEXT;
}

void HomePhone::draw()
{
    const Model &m = Model::getInstance();
    const int grid = m.GRID_UNIT;
    const int W = width();
    const int H = height();
    // The column starts at the logo's bottom edge: padding_bottom does not apply here.
    const int top = placeLogo();
    const int childW = qMax(0, W - 2 * grid);
    const int buttonGap = int(std::lround(12 * m.SCALE));

    const QList<QPair<Label *, PickerList *>> groups = {
        {langCaption, langPicker}, {sheetCaption, sheetPicker}, {userCaption, userPicker}};
    // Each group adds one grid unit below its picker, the last one included, which separates it
    // from the button.
    int stack = 0;
    for (const auto &g : groups)
        stack += heightFor(g.first, childW) + heightFor(g.second, childW) + grid;
    const int buttonH = heightFor(newButton, childW);
    const int teaserH = heightFor(teaser, childW);
    stack += buttonH + buttonGap + teaserH;

    // Half the free height goes above the column: with H 1000, top 200 and stack 600, y starts at
    // 200 + 200 / 2 = 300.
    int y = top + (H - top - stack) / 2;
    for (const auto &g : groups) {
        const int ch = heightFor(g.first, childW);
        g.first->setGeometry(grid, y, childW, ch);
        y += ch;
        const int ph = heightFor(g.second, childW);
        g.second->setGeometry(grid, y, childW, ph);
        y += ph + grid;
    }
    newButton->setGeometry(grid, y, childW, buttonH);
    teaser->setGeometry(grid, y + buttonH + buttonGap, childW, teaserH);
}
