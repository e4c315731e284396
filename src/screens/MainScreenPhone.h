#pragma once

#include "screens/MainShell.h"

// The phone main shell (root screen "main" when the model says phone): as MainScreen, with the phone's
// sizes. The tab bar ("tab-main-phone") and its screens come later; until then the navigator stays empty.
class MainScreenPhone : public MainShell
{
    Q_OBJECT
public:
    explicit MainScreenPhone(QWidget *parent = nullptr);
    ~MainScreenPhone() override;

protected:
    void initialize() override;
};
