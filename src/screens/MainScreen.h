#pragma once

#include "screens/MainShell.h"

// The tablet main shell (root screen "main"): the inner screen navigator above the tab area at the bottom
// edge. Building it creates the navigator with fade transitions and publishes it as `nav` of Model. The
// tab bar with its tabs and the screens behind them come later; until then the navigator stays empty.
class MainScreen : public MainShell
{
    Q_OBJECT
public:
    explicit MainScreen(QWidget *parent = nullptr);
    ~MainScreen() override;

protected:
    void initialize() override;
};
