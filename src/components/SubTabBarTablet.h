#pragma once

#include "kit/TabBar.h"

// The editor's page tabs on tablets: tabs 64 design units high, placed left to right, wrapping onto a new row
// `rowHeight` lower whenever a tab would pass the bar's right edge.
class SubTabBarTablet : public TabBar
{
    Q_OBJECT
public:
    explicit SubTabBarTablet(QWidget *parent = nullptr);

    int rowHeight = 48;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void layoutTabs() override;

private:
    // Places the tabs for `width` (when `apply`); returns the bar's height.
    int place(int width, bool apply) const;
};
