/*
 * Stacks rows in a justified, gapless vertical layout inside subGroup and gives that group the
 * height its layout needs at the field's width. initialize() has to run before addRow(), which
 * uses subGroup unchecked, while measuring and placing tolerate its absence.
 */
#include "components/fields/editor/OptionGroupField.h"

#include "kit/LayoutGroup.h"
#include "kit/VerticalLayout.h"

void OptionGroupField::initialize()
{
    FormField::initialize();
    subGroup = new LayoutGroup(this);
    auto *layout = new VerticalLayout(subGroup);
    layout->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
    layout->setGap(0);
}

void OptionGroupField::addRow(QWidget *row)
{
    subGroup->layout()->addWidget(row);
}

int OptionGroupField::contentHeight(int width) const
{
    if (!subGroup)
        return 0;
    // A layout whose height depends on its width is asked with the real width, which a plain size
    // hint would ignore.
    const QLayout *layout = subGroup->layout();
    return layout && layout->hasHeightForWidth() ? layout->heightForWidth(width)
                                                 : subGroup->sizeHint().height();
}

void OptionGroupField::layoutContent(const QRect &area)
{
    if (subGroup)
        subGroup->setGeometry(area.x(), area.y(), area.width(), contentHeight(area.width()));
}
