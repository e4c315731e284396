/*
 * Places the tabs in one row and reports the row's width from the same sums, so layout and size
 * hint agree. activeTabPos() repeats the same stepping up to the selected tab.
 */
#include "components/editor/SubTabBarPhone.h"

#include "Model.h"
#include "kit/ToggleButton.h"

SubTabBarPhone::SubTabBarPhone(QWidget *parent) : TabBar(parent)
{
    setDistributeTabSizes(false);
}

int SubTabBarPhone::tabHeight() const
{
    return int(64 * Model::getInstance().SCALE);
}

int SubTabBarPhone::place(bool apply) const
{
    const int h = tabHeight();
    qreal x = 0;
    for (int i = 0; i < tabCount(); ++i) {
        ToggleButton *tab = tabAt(i);
        const int w = tab->sizeHint().width();
        if (apply)
            tab->setGeometry(qRound(x), 0, w, h);
        x += w + gap();
    }
    // The loop adds a gap after the last tab too, which is taken off here. Widths 100 and 80 with
    // gap -10 bring x to 160, and the bar is 170 wide.
    return tabCount() > 0 ? qMax(0, qRound(x - gap())) : 0;
}

void SubTabBarPhone::layoutTabs()
{
    place(true);
}

QSize SubTabBarPhone::sizeHint() const
{
    return QSize(place(false), tabHeight());
}

int SubTabBarPhone::activeTabPos() const
{
    // From the tabs' own sizes, so it holds before the bar's first layout pass, too.
    const int selected = selectedIndex();
    if (selected < 0)
        return 0;
    qreal x = 0;
    for (int i = 0; i < selected; ++i)
        x += tabAt(i)->sizeHint().width() + gap();
    return qRound(x);
}

int SubTabBarPhone::activeTabWidth() const
{
    const ToggleButton *tab = tabAt(selectedIndex());
    return tab ? tab->sizeHint().width() : 0;
}
