#pragma once

#include "screens/MainShell.h"

// The tablet main shell (root screen "main"): the tabs of the mode above the bottom edge, and in customer
// mode its own rules: the home tab with an open lead asks whether to delete the visitor's lead, and nothing
// is saved or validated when the editor is left.
class MainScreen : public MainShell
{
    Q_OBJECT
public:
    explicit MainScreen(QWidget *parent = nullptr);
    ~MainScreen() override;

    QString contentScreenID() const override { return CONTENT; }
    // Called back by the customer-mode delete prompt with the screen to go to: deletes the open lead, then
    // shows that screen.
    void deleteAndProceed(const QString &screenId);

protected:
    void initialize() override;
    void registerScreens() override;
    bool customerMode() const override;
    bool saveLeavingEditor() override;
    bool customerModeTabChange(const QString &active, const QString &chosen) override;
    QRect tabBarGeometry() const override;
};
