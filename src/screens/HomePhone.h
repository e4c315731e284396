#pragma once

#include "screens/HomeBase.h"

// The phone home screen: the logo, then one column from the logo's bottom edge to the screen's bottom edge
// with the three pickers (titled pop-ups) and the new-lead button, stretched and centred vertically.
class HomePhone : public HomeBase
{
    Q_OBJECT
public:
    explicit HomePhone(QWidget *parent = nullptr);
    ~HomePhone() override;

protected:
    double defaultLogoDistance() const override { return 0.5; }
    PickerList *createPicker(const QString &caption) override;
    QString captionStyleName() const override;
    bool upperCaseCaptions() const override { return false; }
    void draw() override;
};
