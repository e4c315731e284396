#pragma once

#include "kit/Screen.h"
#include "utils/XmlUtil.h"

class Button;
class Image;
class Label;
class PickerList;

// What the tablet and phone home screens share: the customer's logo placed by the home layout page's `logo`
// settings, the language, template and user pickers with their captions, the new-lead button and its
// teaser text. The subclasses give the defaults, the picker kind, the captions' look and the layout.
class HomeBase : public Screen
{
    Q_OBJECT
    Q_PROPERTY(XmlElement data MEMBER data)
public:
    ~HomeBase() override;

    // The layout page of type "home" (set by the shell before the screen initialises; may be null).
    XmlElement data;

    // The resolved logo settings, in display pixels.
    QString LOGO_ALIGN;
    double LOGO_WIDTH = 0;
    double LOGO_PADDING_LEFT = 0;
    double LOGO_PADDING_RIGHT = 0;
    double LOGO_PADDING_TOP = 0;
    double LOGO_PADDING_BOTTOM = 0;

    Image *logo = nullptr;
    PickerList *langPicker = nullptr;
    PickerList *sheetPicker = nullptr;
    PickerList *userPicker = nullptr;
    Label *langCaption = nullptr;
    Label *sheetCaption = nullptr;
    Label *userCaption = nullptr;
    Button *newButton = nullptr;
    Label *teaser = nullptr;

    // The new-lead button's tap: the recovery message while disasterStruck is set; otherwise one new lead
    // from the chosen template, and the editor.
    void newButtonHandler();

    // A numeric logo setting: the number times `scale` when the text holds a finite number other than 0,
    // else `fallback` (absent, empty, "0" and text that is not a number keep the default).
    static double logoNumber(pugi::xml_node logo, const char *name, double scale, double fallback);

protected:
    explicit HomeBase(QWidget *parent = nullptr);

    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

    // The default logo distances in grid units (1 on tablets, 0.5 on phones).
    virtual double defaultLogoDistance() const = 0;
    // A picker of the device's kind.
    virtual PickerList *createPicker(const QString &caption) = 0;
    // The captions' style name and whether they are upper-cased.
    virtual QString captionStyleName() const = 0;
    virtual bool upperCaseCaptions() const = 0;
    // Builds what the device adds (called after the shared controls exist).
    virtual void buildDevice() {}
    // Places every control; runs on every redraw.
    virtual void draw() = 0;

    // Places the logo by the resolved settings; returns its bottom edge.
    int placeLogo();
    // The height `w` takes at `width`.
    static int heightFor(QWidget *w, int width);

private:
    void resolveLogoSettings();
    PickerList *addPicker(Label *&caption, const QString &key);
    void languageChosen();

    bool m_newLeadTaken = false;
};
