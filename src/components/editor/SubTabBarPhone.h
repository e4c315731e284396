#pragma once

#include "kit/TabBar.h"

// The phone editor's page tabs: every tab in one row, 64 design units high, each as wide as it asks to be,
// placed left to right `gap` apart (a negative gap overlaps them). The bar is exactly as wide as its tabs, so
// it sits in a horizontal strip that scrolls it; the strip centres the selected tab by its position and
// width.
class SubTabBarPhone : public TabBar
{
    Q_OBJECT
public:
    explicit SubTabBarPhone(QWidget *parent = nullptr);

    // Where the selected tab starts within the bar, and its width (0 for both without a selection).
    int activeTabPos() const;
    int activeTabWidth() const;

    QSize sizeHint() const override;

protected:
    void layoutTabs() override;

private:
    // Places the tabs (when `apply`); returns the bar's width.
    int place(bool apply) const;
    int tabHeight() const;
};
