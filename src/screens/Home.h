#pragma once

#include "screens/HomeBase.h"

// The tablet home screen: the logo, the cover picture below it (cut to its middle band when the screen is
// too low), and a row of two columns: the three pickers with their captions, and the new-lead button with
// its teaser text.
class Home : public HomeBase
{
    Q_OBJECT
public:
    explicit Home(QWidget *parent = nullptr);
    ~Home() override;

    // The cover picture.
    Image *image = nullptr;

protected:
    double defaultLogoDistance() const override { return 1.0; }
    PickerList *createPicker(const QString &caption) override;
    QString captionStyleName() const override;
    bool upperCaseCaptions() const override { return true; }
    void buildDevice() override;
    void draw() override;
};
