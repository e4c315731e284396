#include "screens/HomeBase.h"

#include "Model.h"
#include "Theme.h"
#include "controller/StorageController.h"
#include "kit/AssetStore.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/PickerList.h"
#include "kit/ScreenNavigator.h"
#include "kit/TextureAtlas.h"
#include "utils/Logger.h"

#include <QPointer>
#include <QTimer>
#include <cmath>

namespace {
// The entries' texts: attribute `name` of a language, child `sheetName` of a template, attribute `username`
// of a user.
QString languageName(const QVariant &item)
{
    return Xml::attr(item.value<XmlElement>().node(), "name");
}
QString sheetName(const QVariant &item)
{
    return Xml::childText(item.value<XmlElement>().node(), "sheetName");
}
QString userName(const QVariant &item)
{
    return Xml::attr(item.value<XmlElement>().node(), "username");
}
} // namespace

HomeBase::HomeBase(QWidget *parent) : Screen(parent) {}

HomeBase::~HomeBase() = default;

double HomeBase::logoNumber(pugi::xml_node logo, const char *name, double scale, double fallback)
{
    const pugi::xml_node n = logo.child(name);
    if (!n)
        return fallback;
    bool ok = false;
    const double v = Xml::text(n).trimmed().toDouble(&ok);
    // A word, "nan" or "inf" would give the logo no defined place or size: it counts as absent.
    if (!ok || !std::isfinite(v) || v == 0)
        return fallback;
    return v * scale;
}

void HomeBase::resolveLogoSettings()
{
    const Model &m = Model::getInstance();
    const double s = m.SCALE;
    const double distance = defaultLogoDistance() * m.GRID_UNIT;
    const pugi::xml_node logoNode = data ? data.node().child("logo") : pugi::xml_node();
    const QString align = Xml::childText(logoNode, "align");
    LOGO_ALIGN = align.isEmpty() ? QStringLiteral("right") : align;
    LOGO_WIDTH = logoNumber(logoNode, "width", s, 320 * s);
    LOGO_PADDING_LEFT = logoNumber(logoNode, "padding_left", s, distance);
    LOGO_PADDING_RIGHT = logoNumber(logoNode, "padding_right", s, distance);
    LOGO_PADDING_TOP = logoNumber(logoNode, "padding_top", s, distance);
    LOGO_PADDING_BOTTOM = logoNumber(logoNode, "padding_bottom", s, distance);
}

PickerList *HomeBase::addPicker(Label *&caption, const QString &key)
{
    const Model &m = Model::getInstance();
    const QString text = m.text(key);
    caption = new Label(upperCaseCaptions() ? text.toUpper() : text, this);
    caption->setStyleName(captionStyleName());
    PickerList *picker = createPicker(text);
    picker->setParent(this);
    picker->setButtonStyleName(Theme::BUTTON_PICKER);
    picker->setPrompt(m.text(QStringLiteral("choose")));
    picker->setAccessibleName(text);
    // Named by its caption; the button's label is the entry chosen.
    picker->button()->setAccessibleName(text);
    return picker;
}

void HomeBase::initialize()
{
    Model &m = Model::getInstance();
    resolveLogoSettings();

    logo = new Image(this);
    logo->setAccessibleName(QStringLiteral("logo"));
    logo->setSmoothing(true);
    logo->setPixelSnapping(true);
    logo->setScaleMode(Image::ScaleMode::Stretch);
    if (m.assets && m.assets->hasTexture(QStringLiteral("logo"))) {
        logo->setTexture(m.assets->getTexture(QStringLiteral("logo")));
    } else if (m.atlas) {
        logo->setTexture(m.atlas->getTexture(QStringLiteral("logo01")));
        // The built-in artwork is white like every atlas texture; on the white screen it takes the
        // headline colour, as on the login screen.
        if (m.theme)
            logo->setTint(m.theme->COLOR_HEADER_TEXT);
    }

    struct PickerSpec
    {
        PickerList *&picker;
        Label *&caption;
        const char *key;
        ListCollectionBase *list;
        PickerList::LabelFunction label;
        int selected;
    };
    const PickerSpec specs[] = {
        {langPicker, langCaption, "language", m.languages, languageName, m.langSelected()},
        {sheetPicker, sheetCaption, "template", m.sheets, sheetName, m.sheetSelected},
        {userPicker, userCaption, "user", m.users, userName, m.userSelected},
    };
    for (const PickerSpec &spec : specs) {
        spec.picker = addPicker(spec.caption, QString::fromLatin1(spec.key));
        spec.picker->setLabelFunction(spec.label);
        spec.picker->setDataProvider(spec.list);
        spec.picker->setSelectedIndex(spec.selected);
        // One entry or none: it shows its state but cannot be opened.
        spec.picker->setEnabled(spec.list && spec.list->size() > 1);
    }

    newButton = new Button(m.text(QStringLiteral("newLead")).toUpper(), this);
    newButton->setStyleName(Theme::BUTTON_SPECIAL);
    if (m.atlas && m.atlas->hasTexture(QStringLiteral("icon_plus_128"))) {
        const Texture plus = m.atlas->getTexture(QStringLiteral("icon_plus_128")).withScale(m.SCALE);
        const quint32 tint = m.theme ? m.theme->COLOR_EDITOR_ICON : 0x003A6C;
        newButton->setDefaultIcon(Skin::image(plus, tint));
        newButton->setDownIcon(Skin::image(plus, tint, 0.5));
        newButton->setIconSize(QSizeF(128 * m.SCALE, 128 * m.SCALE));
    }
    newButton->setIconPosition(Button::IconPosition::Top);
    connect(newButton, &Button::triggered, this, &HomeBase::newButtonHandler);

    teaser = new Label(m.text(QStringLiteral("newLeadText")), this);
    teaser->setStyleName(Theme::LABEL_TEASER_TEXT);
    teaser->setWordWrap(true);

    buildDevice();

    // Listened to only now: setting the first selections above chose nothing.
    connect(langPicker, &PickerList::changed, this, &HomeBase::languageChosen);
    connect(sheetPicker, &PickerList::changed, this,
            [this] { Model::getInstance().sheetSelected = sheetPicker->selectedIndex(); });
    connect(userPicker, &PickerList::changed, this,
            [this] { Model::getInstance().userSelected = userPicker->selectedIndex(); });
    draw();
}

void HomeBase::languageChosen()
{
    const int index = langPicker->selectedIndex();
    // Only a choice in the open list counts: the picker also reports the first row when its list is
    // replaced (a configuration update), which must not switch the language and rebuild the screens.
    if (index < 0 || !langPicker->isOpen() || index == Model::getInstance().langSelected())
        return;
    // Every screen is rebuilt with the new language, this one too: that waits until the picker's handler
    // has returned. The model runs it, so it happens also when this screen is gone by then.
    QTimer::singleShot(0, &Model::getInstance(), [index] { Model::getInstance().setLang(index, true); });
}

void HomeBase::newButtonHandler()
{
    const Model &m = Model::getInstance();
    StorageController &storage = StorageController::getInstance();
    if (m.disasterStruck) {
        storage.showDisasterPopup();
        return;
    }
    // One lead per screen: a second tap while the editor comes in creates nothing.
    if (m_newLeadTaken)
        return;
    m_newLeadTaken = true;
    disconnect(newButton, &Button::triggered, this, &HomeBase::newButtonHandler);
    storage.createNewLead();
    ScreenNavigator *nav = screenNavigator();
    if (nav && nav->has(QStringLiteral("editor")))
        nav->show(QStringLiteral("editor"));
    else
        Logger::getInstance().log(QStringLiteral("Home: no editor is registered; nothing shown"));
}

int HomeBase::heightFor(QWidget *w, int width)
{
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

int HomeBase::placeLogo()
{
    if (!logo)
        return 0;
    const int w = qMax(0, int(std::lround(LOGO_WIDTH)));
    const QSize tex = logo->texture().size();
    const int h = tex.width() > 0 ? int(std::lround(double(w) * tex.height() / tex.width())) : 0;
    const int y = int(std::lround(LOGO_PADDING_TOP));
    const int x = LOGO_ALIGN == QLatin1String("left") ? int(std::lround(LOGO_PADDING_LEFT))
                                                      : int(std::lround(width() - LOGO_PADDING_RIGHT)) - w;
    logo->setGeometry(x, y, w, h);
    return y + h;
}

void HomeBase::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    if (logo)
        draw();
}
