/*
 * Places the header at its preferred height and the list below it, both at full width. draw() does
 * this by hand, once the header has its buttons and again after a resize.
 */
#include "screens/OverviewPhone.h"

#include "kit/Button.h"
#include "kit/Header.h"
#include "kit/List.h"

OverviewPhone::OverviewPhone(QWidget *parent) : OverviewBase(parent) {}

OverviewPhone::~OverviewPhone() = default;

void OverviewPhone::buildLayout()
{
    listHeader->setLeftItems({optionsButton});
    listHeader->setRightItems({deleteButton, editButton, uploadButton});
    draw();
}

void OverviewPhone::resizeEvent(QResizeEvent *event)
{
    OverviewBase::resizeEvent(event);
    draw();
}

void OverviewPhone::draw()
{
    // Both pointers are dereferenced below.
    if (!listHeader || !list)
        return;
    const int w = width();
    const int headerHeight = listHeader->sizeHint().height();
    listHeader->setGeometry(0, 0, w, headerHeight);
    // A height of 40 under a 60 high header gives 0, not -20.
    list->setGeometry(0, headerHeight, w, qMax(0, height() - headerHeight));
}
