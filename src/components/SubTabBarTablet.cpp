/*
 * Lays out wrapping tabs and measures the bar with one routine, so the reported height always
 * follows the same row breaks as the placing.
 */
#include "components/SubTabBarTablet.h"

#include "Model.h"
#include "kit/ToggleButton.h"

SubTabBarTablet::SubTabBarTablet(QWidget *parent) : TabBar(parent) {}

int SubTabBarTablet::place(int width, bool apply) const
{
    const int tabHeight = int(64 * Model::getInstance().SCALE);
    qreal x = 0;
    int rowTop = 0;
    for (int i = 0; i < tabCount(); ++i) {
        ToggleButton *tab = tabAt(i);
        const int w = tab->sizeHint().width();
        // A tab too wide for the bar stays on its row if x is 0. With width 300, no gap and tabs
        // of 200 and 150, the second starts at 48.
        if (x > 0 && x + w > width) {
            x = 0;
            rowTop += rowHeight;
        }
        if (apply)
            tab->setGeometry(qRound(x), rowTop, w, tabHeight);
        x += w + gap();
    }
    return rowTop + tabHeight;
}

void SubTabBarTablet::layoutTabs()
{
    place(width(), true);
}

int SubTabBarTablet::heightForWidth(int width) const
{
    return place(width, false);
}

QSize SubTabBarTablet::sizeHint() const
{
    const int w = width() > 0 ? width() : 1024;
    return QSize(w, heightForWidth(w));
}
