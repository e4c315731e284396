#pragma once

#include "screens/MainShell.h"

// The phone main shell (root screen "main" when the model says phone): as the tablet shell without customer
// mode, with the phone's sizes; leaving the editor writes the lead document only (the lead list follows with
// the next status save).
class MainScreenPhone : public MainShell
{
    Q_OBJECT
public:
    explicit MainScreenPhone(QWidget *parent = nullptr);
    ~MainScreenPhone() override;

    QString contentScreenID() const override { return MORE; }

protected:
    void initialize() override;
    void registerScreens() override;
    bool saveLeavingEditor() override;
    QRect tabBarGeometry() const override;
};
