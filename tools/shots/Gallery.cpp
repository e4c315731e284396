/*
 * Draws the kit's widgets in chosen states on titled pages and saves them as PNG files. Most
 * methods run the same way: newPage() empties the stage and puts up a fresh ShotPage, widgets are
 * built and added to it, and save() settles pending events, renders the whole stage and records
 * the path in m_written. Clearing happens at the start of the next page, so a pop-up may stay open
 * after its shot. statusPopups() also renders pop-ups one by one and paints them onto a sheet.
 * Many widgets get a zero duration, because settling here does not wait for timers.
 */
#include "Gallery.h"

#include "ShotPage.h"

#include "Model.h"
#include "Theme.h"
#include "components/LoadingAnimation.h"
#include "components/popups/ServicePopup.h"
#include "components/popups/TestModePopup.h"
#include "kit/BottomDrawer.h"
#include "kit/Button.h"
#include "kit/ButtonGroup.h"
#include "kit/BottomDrawerPopUpContentManager.h"
#include "kit/Callout.h"
#include "kit/CalloutPopUpContentManager.h"
#include "kit/Check.h"
#include "kit/DateTimeSpinner.h"
#include "kit/Header.h"
#include "kit/Image.h"
#include "kit/KitRender.h"
#include "kit/Label.h"
#include "kit/LayoutGroup.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PickerList.h"
#include "kit/Panel.h"
#include "kit/PopUpManager.h"
#include "kit/Quad.h"
#include "kit/Radio.h"
#include "kit/ScrollContainer.h"
#include "kit/StrokeCanvas.h"
#include "kit/TabBar.h"
#include "kit/AutoComplete.h"
#include <QKeyEvent>
#include <QLineEdit>
#include "kit/TextArea.h"
#include "kit/TextInput.h"
#include "kit/TextureAtlas.h"
#include "kit/ToggleButton.h"
#include "kit/ToggleGroup.h"
#include "kit/ToggleSwitch.h"
#include "kit/VerticalLayout.h"
#include "platform/EmbeddedResources.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {
Model &model()
{
    return Model::getInstance();
}

// Dereferences the Model's theme directly, so the theme must be loaded before a page asks for a
// colour.
Theme &theme()
{
    return *Model::getInstance().theme;
}

// Lets posted work finish (layout requests, zero-length fades, deferred deletes); no waiting on timers.
void settle()
{
    // Handling one event can post another, for example a resize that asks for a new layout, so a
    // single pass might render a half-finished page. Three rounds let such short chains run out.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        // Deferred deletes have to be asked for by type: Qt holds back deleteLater() objects when
        // events are processed by hand at the same loop level, and a removed widget could
        // otherwise still be there for the next shot.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Without an atlas the result is an empty Texture, so a page can still be built. Otherwise the
// texture carries the device scale, which a caller may replace with its own, as the tab icons in
// buttons() do.
Texture atlasTexture(const QString &name)
{
    return model().atlas ? model().atlas->getTexture(name).withScale(model().SCALE) : Texture();
}

Skin icon(const QString &name, quint32 tint)
{
    return Skin::image(atlasTexture(name), tint);
}

// With an empty style the style name is not touched, so the button keeps its default look.
Button *button(const QString &label, const QString &style = QString())
{
    auto *b = new Button(label);
    b->setAccessibleName(label);
    if (!style.isEmpty())
        b->setStyleName(style);
    return b;
}

Label *label(const QString &text, const QString &style = QString())
{
    auto *l = new Label(text);
    if (!style.isEmpty())
        l->setStyleName(style);
    return l;
}

// Sends the canvas made-up mouse events in the order a real drag has: press at the first point, a
// move to each later point, release at the last. For points a, b that gives press a, move b,
// release b. The list must not be empty, since first() and last() need an element.
void drawStroke(StrokeCanvas *canvas, const QList<QPointF> &points)
{
    auto send = [canvas](QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, canvas->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &e);
    };
    send(QEvent::MouseButtonPress, points.first(), Qt::LeftButton);
    for (qsizetype i = 1; i < points.size(); ++i)
        send(QEvent::MouseMove, points.at(i), Qt::LeftButton);
    // A release reports the buttons still held after it, hence none here, while the moves report
    // the left button so that they count as dragging.
    send(QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
}

// Wraps each label as a QVariant, in the order given, so a selected index in the callers counts
// along the list they pass. The callers hand in the page being drawn as owner.
VariantListCollection *rows(QObject *owner, const QStringList &labels)
{
    auto *c = new VariantListCollection(owner);
    QList<QVariant> items;
    for (const QString &l : labels)
        items.append(l);
    c->setItems(items);
    return c;
}
} // namespace

Gallery::Gallery(QWidget *stage, const QString &outDir, const QString &device)
    : m_stage(stage), m_outDir(outDir), m_device(device)
{
}

// The steps do not build on one another, as each empties the stage before it draws. m_written is
// not reset here, so a second call on the same object returns the earlier entries as well.
QStringList Gallery::renderAll()
{
    buttons();
    toggles();
    text();
    lists();
    containers();
    images();
    callout();
    pickers();
    pickerOpen(false);
    pickerOpen(true);
    drawer();
    statusPopups();
    return m_written;
}

// Pop-ups are taken down before the pages, since a callout or picker list may hang on a widget of
// the page. Pages are deleted at once rather than later, and the final settle() runs what the
// removals have posted.
void Gallery::clearStage()
{
    for (QWidget *p : PopUpManager::popUps())
        PopUpManager::removePopUp(p, true);
    for (QWidget *w : m_stage->findChildren<ShotPage *>(Qt::FindDirectChildrenOnly))
        delete w;
    settle();
}

// The returned page stays valid until the next newPage() or clearStage(), which deletes it. It
// needs an explicit show(), because a child added to a widget that is already visible starts out
// hidden.
ShotPage *Gallery::newPage(const QString &title)
{
    clearStage();
    auto *page = new ShotPage(title, m_stage);
    page->show();
    return page;
}

// With device "phone" and name "buttons" the file is "phone-gallery-buttons.png". The folder must
// exist, as QImage::save() does not create it. The path is returned in either case; whether
// writing worked is told by the entry in m_written, which is empty on failure.
QString Gallery::save(const QString &name)
{
    settle();
    const QImage img = Kit::renderToImage(m_stage, 1.0, Qt::white);
    const QString path = QDir(m_outDir).filePath(m_device + QStringLiteral("-gallery-") + name + QStringLiteral(".png"));
    m_written.append(img.save(path) ? path : QString());
    return path;
}

void Gallery::buttons()
{
    ShotPage *page = newPage(QStringLiteral("Buttons and tabs"));
    const double s = model().SCALE;
    page->add(QStringLiteral("Button"), button(QStringLiteral("Normal")));
    auto *down = button(QStringLiteral("Down"));
    page->add(QStringLiteral("Button, down"), down);
    down->setDown(true);
    auto *disabled = button(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    page->add(QStringLiteral("Button, disabled"), disabled);
    auto *selected = new ToggleButton(QStringLiteral("Selected"));
    selected->setSelected(true);
    page->add(QStringLiteral("ToggleButton, selected"), selected);
    page->add(QStringLiteral("ToggleButton, not selected"), new ToggleButton(QStringLiteral("Toggle")));
    page->newRow();

    // positions and names run in parallel: entry i of one describes entry i of the other, and the
    // loop below counts to three. A new position needs an entry in both and a higher bound.
    const Button::IconPosition positions[] = {Button::IconPosition::Left, Button::IconPosition::Right,
                                              Button::IconPosition::Top};
    const QString names[] = {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("top")};
    for (int i = 0; i < 3; ++i) {
        auto *b = button(QStringLiteral("Upload"));
        // The button is initialised first, so that the icon, its size and its position are set
        // after the style setup and not before it.
        b->ensureInitialized();
        b->setIcon(icon(QStringLiteral("icon_upload_64"), theme().COLOR_BUTTON_CONTENT_TEXT));
        b->setIconSize(QSizeF(40, 40) * s);
        b->setIconPosition(positions[i]);
        page->add(QStringLiteral("Icon ") + names[i], b);
    }
    page->newRow();
    page->add(QStringLiteral("\"button-header\""), button(QStringLiteral("Done"), QStringLiteral("button-header")));
    page->add(QStringLiteral("\"button-delete\""), button(QStringLiteral("Delete"), QStringLiteral("button-delete")));
    auto *field = button(QStringLiteral("Search"), QStringLiteral("button-field"));
    field->ensureInitialized();
    field->setIcon(icon(QStringLiteral("icon_search_64"), theme().COLOR_BUTTON_FIELD_TEXT));
    page->add(QStringLiteral("\"button-field\""), field, QSizeF(320, 96));
    // As the home screens and end pages show it: a large icon above the label, no skin.
    auto *special = button(QStringLiteral("Upload"), QStringLiteral("button-special"));
    special->ensureInitialized();
    special->setIcon(icon(QStringLiteral("icon_upload_128"), theme().COLOR_EDITOR_ICON));
    special->setIconPosition(Button::IconPosition::Top);
    page->add(QStringLiteral("\"button-special\""), special);
    page->newRow();

    // Sizes handed to add() are in unscaled design units, so the page width in pixels is divided
    // by the scale. With a width of 768, a margin of 24 and a scale of 0.5 this gives (768 - 48) /
    // 0.5 = 1440 units.
    const double fullWidth = (page->width() - 2 * page->margin()) / s;
    auto *tabs = new TabBar();
    tabs->setTabStyleName(QStringLiteral("tab-main"));
    const QStringList tabKeys = {QStringLiteral("home"), QStringLiteral("editor"), QStringLiteral("overview")};
    const QStringList tabIcons = {QStringLiteral("icon_home_64"), QStringLiteral("icon_lead_64"),
                                  QStringLiteral("icon_leads_64")};
    QList<TabBarItem> items;
    for (int i = 0; i < 3; ++i) {
        TabBarItem item;
        item.label = model().text(tabKeys.at(i)).toUpper();
        Texture t = atlasTexture(tabIcons.at(i));
        // Works out the factor that takes the texture's width to 52 units at device scale, so
        // icons of different widths match. At scale 0.5 a width of 64 gives 26 / 64 = 0.40625. The
        // qMax() guards against dividing by zero when the texture is empty.
        t = t.withScale(52 * s / qMax(1, t.size().width()));
        item.icon = Skin::image(t, theme().COLOR_MAIN_TAB_TEXT);
        item.selectedIcon = Skin::image(t, theme().COLOR_MAIN_TAB_TEXT_SELECTED);
        items.append(item);
    }
    tabs->setItems(items);
    tabs->setSelectedIndex(1);
    page->add(QStringLiteral("TabBar, 3 tabs (\"tab-main\"), second selected"), tabs, QSizeF(fullWidth, 128));
    page->newRow();

    auto *pageTabs = new TabBar();
    // Three tabs are the fewest that show the first, middle and last styles together.
    pageTabs->setTabStyleNames(QStringLiteral("tab-page-first"), QStringLiteral("tab-page"),
                               QStringLiteral("tab-page-last"));
    pageTabs->setItems({{QStringLiteral("CONTACT"), {}, {}, {}},
                        {QStringLiteral("INTEREST"), {}, {}, {}},
                        {QStringLiteral("NOTES"), {}, {}, {}}});
    pageTabs->setSelectedIndex(0);
    page->add(QStringLiteral("TabBar, first / middle / last (\"tab-page\")"), pageTabs, QSizeF(fullWidth, 88));
    page->newRow();

    auto *group = new ButtonGroup();
    group->setItems({{QStringLiteral("Yes"), {}, {}, {}},
                     {QStringLiteral("No"), {}, {}, {}},
                     {QStringLiteral("Later"), {}, {}, {}}});
    group->setDirection(Qt::Horizontal);
    // Takes 720 units where the page has room and the full width where it is narrower; with 600
    // units free the group is 600 wide.
    page->add(QStringLiteral("ButtonGroup"), group, QSizeF(qMin(fullWidth, 720.0), 96));
    save(QStringLiteral("buttons"));
}

void Gallery::toggles()
{
    ShotPage *page = newPage(QStringLiteral("Checks, radios, switches"));
    page->add(QStringLiteral("Check"), new Check(QStringLiteral("Send me news")));
    auto *checked = new Check(QStringLiteral("Checked"));
    checked->setChecked(true);
    page->add(QStringLiteral("Check, selected"), checked);
    auto *disabled = new Check(QStringLiteral("Disabled"));
    disabled->setChecked(true);
    disabled->setEnabled(false);
    page->add(QStringLiteral("Check, disabled"), disabled);
    page->newRow();

    // Each radio goes both into the group, which handles the shared selection, and onto the page,
    // which lays it out. The index is set once all three are in, so 1 refers to an existing entry,
    // "Press".
    auto *radios = new ToggleGroup(page);
    const QStringList options = {QStringLiteral("Visitor"), QStringLiteral("Press"), QStringLiteral("Exhibitor")};
    for (const QString &o : options) {
        auto *r = new Radio(o);
        radios->addItem(r);
        page->add(QStringLiteral("Radio"), r);
    }
    radios->setSelectedIndex(1);
    page->newRow();

    auto *off = new ToggleSwitch();
    off->setToggleDuration(0);
    page->add(QStringLiteral("ToggleSwitch, off"), off);
    auto *on = new ToggleSwitch();
    // The zero duration is set before the switch is selected, so the change does not start a slide
    // that the shot would catch halfway.
    on->setToggleDuration(0);
    on->setSelected(true);
    page->add(QStringLiteral("ToggleSwitch, on"), on);
    auto *offDisabled = new ToggleSwitch();
    offDisabled->setToggleDuration(0);
    offDisabled->setEnabled(false);
    page->add(QStringLiteral("ToggleSwitch, disabled"), offDisabled);
    save(QStringLiteral("toggles"));
}

void Gallery::text()
{
    ShotPage *page = newPage(QStringLiteral("Labels and inputs"));
    const double fullWidth = (page->width() - 2 * page->margin()) / page->scale();
    page->add(QStringLiteral("Label, plain (\"label-pref-text\")"),
              label(QStringLiteral("Plain text <b>stays plain</b> & shows as written"), QStringLiteral("label-pref-text")));
    page->newRow();
    auto *wrapped = label(QStringLiteral("A wrapped label breaks its text into lines that fit the width it is "
                                         "given, so longer server texts stay readable on narrow phone screens "
                                         "as well as on tablets."),
                          QStringLiteral("label-popup-text"));
    // Style and word wrap must be in place before the height is measured, since both change where
    // lines break.
    wrapped->ensureInitialized();
    wrapped->setWordWrap(true);
    // heightForWidth() works in pixels while add() takes design units, so the width is scaled up
    // for measuring and the height scaled back. With 1440 units free and a scale of 0.5, the label
    // is 640 units or 320 pixels wide; a measured height of 90 pixels becomes 180 units.
    const int wrapW = int(qMin(fullWidth, 640.0) * page->scale());
    page->add(QStringLiteral("Label, wrapped (\"label-popup-text\")"), wrapped,
              QSizeF(qMin(fullWidth, 640.0), wrapped->heightForWidth(wrapW) / page->scale()));
    page->newRow();
    auto *html = label(QStringLiteral("HTML mode: <b>bold</b>, <i>italic</i> and a <a href=\"https://example.com\">"
                                      "link</a>."),
                       QStringLiteral("label-pref-text"));
    // Without this mode the tags would appear as typed, as in the first label on this page.
    html->setHtmlMode(true);
    page->add(QStringLiteral("Label, HTML"), html);
    page->newRow();
    page->add(QStringLiteral("\"label-popup-headline\""), label(QStringLiteral("Headline"),
                                                                 QStringLiteral("label-popup-headline")));
    page->add(QStringLiteral("\"label-popup-num\""), label(QStringLiteral("42%"), QStringLiteral("label-popup-num")));
    page->newRow();

    // The height of 0 is a filler: the code below reads the width and takes heights from the
    // widget or from a number of its own.
    const QSizeF inputSize(qMin(fullWidth, 560.0), 0);
    // Initialises the input before asking for its size hint, so that the hint reflects the style.
    // The hint is in pixels and is divided by the scale for add().
    auto addInput = [&](const QString &caption, TextInput *input) {
        input->ensureInitialized();
        page->add(caption, input, QSizeF(inputSize.width(), input->sizeHint().height() / page->scale()));
    };
    auto *prompt = new TextInput();
    prompt->setPrompt(model().text(QStringLiteral("customer")));
    addInput(QStringLiteral("TextInput, prompt"), prompt);
    auto *filled = new TextInput();
    filled->setText(QStringLiteral("Acme Corporation"));
    addInput(QStringLiteral("TextInput, text"), filled);
    auto *password = new TextInput();
    password->setDisplayAsPassword(true);
    password->setText(QStringLiteral("secret-password"));
    addInput(QStringLiteral("TextInput, password"), password);
    auto *disabled = new TextInput();
    disabled->setText(QStringLiteral("Not editable"));
    disabled->setEnabled(false);
    addInput(QStringLiteral("TextInput, disabled"), disabled);
    auto *focused = new TextInput();
    focused->setText(QStringLiteral("Typed while focused"));
    addInput(QStringLiteral("TextInput, focused"), focused);
    // Qt gives the keyboard focus to a widget in the active window, and nobody clicks this window,
    // so it is made active by code. This comes after the input was added to the page, because
    // window() finds the top-level widget through the parents.
    QApplication::setActiveWindow(focused->window());
    focused->setFocus();

    auto *area = new TextArea();
    area->setText(QStringLiteral("Met at the booth on Tuesday.\nInterested in the pilot programme;\ncall back next "
                                 "week about pricing and delivery dates."));
    page->newRow();
    page->add(QStringLiteral("TextArea"), area, QSizeF(inputSize.width(), 220));
    auto *areaPrompt = new TextArea();
    areaPrompt->setPrompt(QStringLiteral("Notes"));
    page->add(QStringLiteral("TextArea, prompt"), areaPrompt, QSizeF(inputSize.width(), 160));
    save(QStringLiteral("text"));
}

void Gallery::lists()
{
    ShotPage *page = newPage(QStringLiteral("Lists and spinners"));
    auto *list = new List();
    list->setScrollDuration(0);
    list->setDataProvider(rows(page, {QStringLiteral("Trade fair visitor"), QStringLiteral("Service inquiry"),
                                      QStringLiteral("Pilot survey"), QStringLiteral("Press contact"),
                                      QStringLiteral("Partner"), QStringLiteral("Supplier")}));
    // Rows come first, then selectability, then the index, so that index 2 meets an existing row
    // ("Pilot survey") in a list that accepts a selection.
    list->setSelectable(true);
    list->setSelectedIndex(2);
    page->add(QStringLiteral("List, third row selected"), list, QSizeF(480, 420));

    auto *picker = new List();
    picker->setScrollDuration(0);
    picker->setItemRendererStyleName(QStringLiteral("renderer-picker"));
    picker->setDataProvider(rows(page, {QStringLiteral("English"), QStringLiteral("Deutsch"),
                                        QStringLiteral("Français"), QStringLiteral("Русский")}));
    picker->setSelectable(true);
    picker->setSelectedIndex(0);
    page->add(QStringLiteral("List rows \"renderer-picker\""), picker, QSizeF(400, 420));
    page->newRow();

    // A fixed moment rather than the current time keeps the picture the same from run to run.
    const QDateTime value(QDate(2024, 5, 17), QTime(14, 30));
    const struct
    {
        DateTimeSpinner::EditingMode mode;
        const char *caption;
    } modes[] = {{DateTimeSpinner::EditingMode::Date, "DateTimeSpinner, date"},
                 {DateTimeSpinner::EditingMode::Time, "DateTimeSpinner, time"},
                 {DateTimeSpinner::EditingMode::DateAndTime, "DateTimeSpinner, date and time"}};
    // Each editing mode gets its own spinner with the same value, so the three pictures differ in
    // their columns and not in the date shown.
    for (const auto &m : modes) {
        auto *spinner = new DateTimeSpinner();
        spinner->setEditingMode(m.mode);
        // Given before the spinner is styled and sized, as a date field does.
        spinner->setValue(value);
        page->add(QString::fromLatin1(m.caption), spinner);
    }
    page->newRow();

    // Suggestions open only for typing into the focused input, so the shot types two characters.
    auto *complete = new AutoComplete();
    complete->setPrompt(QStringLiteral("City"));
    complete->setSource(AutoComplete::localSource({QStringLiteral("München"), QStringLiteral("Münster"),
                                                   QStringLiteral("Mülheim"), QStringLiteral("Berlin")}));
    complete->setSuggestionRendererStyleName(QStringLiteral("renderer-auto-complete"));
    complete->ensureInitialized();
    page->add(QStringLiteral("AutoComplete, typing \"Mü\""), complete,
              QSizeF(qMin((page->width() - 2 * page->margin()) / page->scale(), 560.0),
                     complete->sizeHint().height() / page->scale()));
    // The window must be active and the input focused before the keys are sent, or the typing
    // would not count as input by a user.
    QApplication::setActiveWindow(complete->window());
    complete->setFocus();
    // The key code is 0 and the character travels as the event's text, which is what a line edit
    // inserts; this also works for "ü" without a matching keyboard layout. After both events the
    // input holds "Mü", which begins three of the four cities, all but "Berlin".
    for (const QString &key : {QStringLiteral("M"), QStringLiteral("ü")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QCoreApplication::sendEvent(complete->editor(), &press);
    }
    QCoreApplication::processEvents();
    save(QStringLiteral("lists"));
    // The suggestions had to be open for the shot, so they are closed after it is saved.
    complete->closeList();
}

void Gallery::containers()
{
    ShotPage *page = newPage(QStringLiteral("Panels and scrolling"));
    const double s = page->scale();

    auto *panel = new Panel();
    panel->setTitle(QStringLiteral("Panel title"));
    auto *content = label(QStringLiteral("Panel content below its title bar."), QStringLiteral("label-pref-text"));
    content->setWordWrap(true);
    panel->setContent(content);
    page->add(QStringLiteral("Panel with header"), panel, QSizeF(420, 260));

    auto *header = new Header();
    header->setTitle(QStringLiteral("Header"));
    auto *back = button(QStringLiteral("Back"), QStringLiteral("button-header-back"));
    auto *done = button(QStringLiteral("Done"), QStringLiteral("button-header"));
    header->setLeftItems({back});
    header->setRightItems({done});
    page->add(QStringLiteral("Header, left and right items"), header, QSizeF(520, 100));
    page->newRow();

    auto *scroll = new ScrollContainer();
    auto *column = new LayoutGroup();
    auto *layout = new VerticalLayout(column);
    layout->setGap(8 * s);
    layout->setPadding(8 * s);
    // The column should be taller than the 300 units of its view, or there would be nothing to
    // scroll; keep enough rows when changing either number.
    for (int i = 1; i <= 14; ++i) {
        auto *row = label(QStringLiteral("Row %1 of a long column").arg(i), QStringLiteral("label-pref-text"));
        layout->addWidget(row);
    }
    scroll->setContent(column);
    page->add(QStringLiteral("ScrollContainer, scrolled down"), scroll, QSizeF(360, 300));
    // Scrolling follows add(), when the container has been given its size. The offset is in
    // pixels, so 200 units become 100 pixels at a scale of 0.5.
    scroll->scrollTo(200 * s, 0);

    auto *paging = new PagingScrollContainer();
    const quint32 colours[] = {0x0573B2, 0x003A6C, 0xBF181F};
    for (int i = 0; i < 3; ++i) {
        auto *pageWidget = new LayoutGroup();
        pageWidget->setBackgroundSkin(Skin::color(colours[i]));
        auto *l = new VerticalLayout(pageWidget);
        l->setPadding(16 * s);
        auto *text = label(QStringLiteral("Page %1 of 3").arg(i + 1), QStringLiteral("label-pref-text"));
        text->ensureInitialized();
        // The format is read after initialisation, changed in its colour and written back, so the
        // font and size from the style are kept. White is needed for contrast with the coloured
        // page backgrounds.
        TextFormat f = text->textFormat();
        f.color = 0xFFFFFF;
        text->setTextFormat(f);
        l->addWidget(text);
        paging->addPage(pageWidget);
    }
    page->add(QStringLiteral("PagingScrollContainer, page 2"), paging, QSizeF(360, 220));
    // The index counts from zero, so 1 is the page labelled "Page 2 of 3".
    paging->scrollToPage(1, 0);
    save(QStringLiteral("containers"));
}

void Gallery::images()
{
    ShotPage *page = newPage(QStringLiteral("Images and drawing"));
    const double s = page->scale();
    auto *tinted = new Image(atlasTexture(QStringLiteral("icon_upload_128")));
    tinted->setTint(theme().COLOR_EDITOR_ICON);
    page->add(QStringLiteral("Image, tinted"), tinted, QSizeF(128, 128));
    auto *plain = new Image(atlasTexture(QStringLiteral("icon_cam_128")));
    plain->setTint(0x989494);
    page->add(QStringLiteral("Image, grey tint"), plain, QSizeF(128, 128));
    // This image and "input-bg-white" below are given a grid for slicing, while "tab_left" is used
    // as the atlas delivers it. Keeping the aspect ratio is switched off for all three, so that
    // they stretch to fill boxes of other proportions.
    auto *nine = new Image(atlasTexture(QStringLiteral("button-bg-white")).withGrid(QRect(6, 6, 2, 2)));
    nine->setTint(theme().COLOR_BUTTON_CONTENT_BG);
    nine->setMaintainAspectRatio(false);
    page->add(QStringLiteral("Nine-slice \"button-bg-white\""), nine, QSizeF(320, 120));
    page->newRow();
    auto *three = new Image(atlasTexture(QStringLiteral("tab_left")));
    three->setTint(theme().COLOR_EDITOR_TAB_BG_SELECTED);
    three->setMaintainAspectRatio(false);
    page->add(QStringLiteral("Three-slice \"tab_left\""), three, QSizeF(360, 88));
    auto *input = new Image(atlasTexture(QStringLiteral("input-bg-white")).withGrid(QRect(10, 10, 12, 12)));
    input->setTint(theme().COLOR_EDITOR_FIELD);
    input->setMaintainAspectRatio(false);
    page->add(QStringLiteral("Nine-slice \"input-bg-white\""), input, QSizeF(320, 88));
    page->newRow();
    // Quad gets its size in pixels through the constructor, hence the factor s, unlike the sizes
    // passed to add().
    page->add(QStringLiteral("Quad"), new Quad(120 * s, 120 * s, theme().COLOR_EDITOR_TAB_BG_SELECTED));
    auto *logo = new Image(atlasTexture(QStringLiteral("logo01")));
    logo->setTint(theme().COLOR_HEADER_TEXT);
    page->add(QStringLiteral("Image, logo01 tinted"), logo);
    auto *spinner = new LoadingAnimation();
    page->add(QStringLiteral("LoadingAnimation"), spinner);
    page->newRow();

    auto *canvas = new StrokeCanvas();
    canvas->setLineColor(theme().COLOR_EDITOR_TEXT);
    canvas->setLineThickness(4 * s);
    page->add(QStringLiteral("StrokeCanvas with strokes"), canvas, QSizeF(480, 240));
    // A signature-like scribble and an underline, drawn as touches would.
    QList<QPointF> wave;
    // Builds 41 points with t going from 0 to 1. In units, x runs from 30 to 430 and y swings
    // around 110, with a reach that shrinks from 50 to 25; 12 radians make nearly two full waves.
    // The first point is (30, 110) and the middle one, at t = 0.5, is about (230, 99.5), so the
    // line stays inside the 480 by 240 canvas.
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        wave.append(QPointF((30 + 400 * t) * s, (110 + 50 * std::sin(t * 12.0) * (1 - t * 0.5)) * s));
    }
    drawStroke(canvas, wave);
    drawStroke(canvas, {QPointF(40 * s, 200 * s), QPointF(440 * s, 196 * s)});
    // The same point twice makes a press, a move over no distance and a release: a tap, which
    // covers the case of a stroke without length.
    drawStroke(canvas, {QPointF(420 * s, 40 * s), QPointF(420 * s, 40 * s)});
    save(QStringLiteral("images"));
}

void Gallery::callout()
{
    ShotPage *page = newPage(QStringLiteral("Callout"));
    auto *anchor = button(QStringLiteral("Choose template"), QStringLiteral("button-picker"));
    page->add(QStringLiteral("Callout anchored at a button, opened below it"), anchor, QSizeF(480, 96));
    // Runs the page's layout first, so the callout is placed against the button's final position
    // and not against one from before the layout.
    settle();
    auto *list = new List();
    list->setScrollDuration(0);
    list->setItemRendererStyleName(QStringLiteral("renderer-picker"));
    list->setDataProvider(rows(page, {QStringLiteral("Trade fair visitor"), QStringLiteral("Service inquiry"),
                                      QStringLiteral("Pilot survey")}));
    list->setSelectable(true);
    list->setSelectedIndex(0);
    // Set straight on the widget, so it is in pixels: 440 units are 220 pixels at a scale of 0.5,
    // a little narrower than the 480-unit button above.
    list->setFixedWidth(int(440 * page->scale()));
    // Nothing here closes the callout again, as it has to be open when save() renders the stage.
    Callout::show(list, anchor, Callout::Down, true);
    save(QStringLiteral("callout"));
}

namespace {
// Shared setup for the closed and the open picker shots, so both show the same entries. The
// selection is left to the caller, with 0 to 2 as the valid indexes and -1 for none.
PickerList *templatePicker(QObject *owner)
{
    auto *picker = new PickerList();
    picker->setButtonStyleName(QStringLiteral("button-picker"));
    picker->setItemRendererStyleName(QStringLiteral("renderer-picker"));
    picker->setPrompt(Model::getInstance().text(QStringLiteral("pleaseChoose")));
    picker->setPopUpTitle(Model::getInstance().text(QStringLiteral("template")));
    picker->setDataProvider(rows(owner, {QStringLiteral("Trade fair visitor"), QStringLiteral("Service inquiry"),
                                         QStringLiteral("Pilot survey")}));
    return picker;
}
} // namespace

void Gallery::pickers()
{
    ShotPage *page = newPage(QStringLiteral("Picker lists, closed"));
    auto *prompt = templatePicker(page);
    // Cleared explicitly, so the prompt does not depend on what the picker selects when it is
    // given its rows.
    prompt->setSelectedIndex(-1);
    page->add(QStringLiteral("PickerList, nothing selected (prompt)"), prompt, QSizeF(480, 96));
    page->newRow();
    auto *chosen = templatePicker(page);
    chosen->setSelectedIndex(1);
    page->add(QStringLiteral("PickerList, second entry selected"), chosen, QSizeF(480, 96));
    page->newRow();
    auto *disabled = templatePicker(page);
    disabled->setSelectedIndex(0);
    disabled->setEnabled(false);
    page->add(QStringLiteral("PickerList, disabled"), disabled, QSizeF(480, 96));
    save(QStringLiteral("pickers"));
}

// Takes the same picker through one of two content managers, which decide how its list is
// presented. The manager is set before openList(), and the page is settled before that so the
// picker has its final place. After the shot the list is closed and the events are settled while
// the picker still exists.
void Gallery::pickerOpen(bool inDrawer)
{
    ShotPage *page = newPage(inDrawer ? QStringLiteral("Picker list open in a bottom drawer")
                                      : QStringLiteral("Picker list open in a callout"));
    auto *picker = templatePicker(page);
    page->add(QStringLiteral("PickerList"), picker, QSizeF(480, 96));
    picker->setSelectedIndex(0);
    if (inDrawer) {
        auto *manager = new BottomDrawerPopUpContentManager();
        // With a duration of zero the drawer is fully open by the time save() renders it.
        manager->setDuration(0);
        manager->setDoneLabel(model().text(QStringLiteral("done")));
        manager->setDoneStyleName(QStringLiteral("button-header"));
        picker->setPopUpContentManager(manager);
    } else {
        picker->setPopUpContentManager(new CalloutPopUpContentManager());
    }
    settle();
    picker->openList();
    save(inDrawer ? QStringLiteral("picker-drawer") : QStringLiteral("picker-callout"));
    picker->closeList();
    settle();
}

void Gallery::drawer()
{
    ShotPage *page = newPage(QStringLiteral("Bottom drawer"));
    page->add(QStringLiteral("The screen below the drawer"), label(QStringLiteral("Screen content"), QStringLiteral("label-pref-text")));
    auto *list = new List();
    list->setScrollDuration(0);
    list->setItemRendererStyleName(QStringLiteral("renderer-picker"));
    list->setDataProvider(rows(page, {QStringLiteral("English"), QStringLiteral("Deutsch"),
                                      QStringLiteral("Français"), QStringLiteral("Русский")}));
    list->setSelectable(true);
    list->setSelectedIndex(1);
    auto *drawer = new BottomDrawer();
    drawer->setDuration(0);
    drawer->setTitle(model().text(QStringLiteral("language")));
    drawer->setContent(list);
    drawer->setDoneButton(button(model().text(QStringLiteral("done")), QStringLiteral("button-header")));
    // Opened once the title, the list and the button are in place, so it is laid out with all its
    // parts. The drawer is not added to the page, whose label merely shows what lies beneath it.
    drawer->open();
    save(QStringLiteral("drawer"));
}

// Works in three steps: it renders each pop-up alone into an image, saves one pop-up in place over
// a page, then paints the collected images onto a sheet. It therefore adds two entries to
// m_written.
void Gallery::statusPopups()
{
    // Each state in its own popup, rendered on its own and laid out on one sheet.
    clearStage();
    struct State
    {
        QString caption;
        // Brings a fresh pop-up into the state to be drawn. The functions capture the local m by
        // reference, so they must not outlive this method. Their order in the list is the order on
        // the sheet.
        std::function<void(ServicePopup *)> show;
    };
    const Model &m = model();
    const QList<State> states = {
        {QStringLiteral("showMsg"), [&](ServicePopup *p) { p->showMsg(m.text(QStringLiteral("configLoad"))); }},
        {QStringLiteral("showMsg + showNums"),
         [&](ServicePopup *p) {
             p->showMsg(m.text(QStringLiteral("uploading")));
             p->showNums(QStringLiteral("42%"));
         }},
        {QStringLiteral("showMsg + showSubline"),
         [&](ServicePopup *p) {
             p->showMsg(m.text(QStringLiteral("contentsLoading")));
             p->showSubline(QStringLiteral("12 / 40"));
         }},
        {QStringLiteral("showError"),
         [&](ServicePopup *p) {
             p->showError(m.text(QStringLiteral("error")),
                          m.text(QStringLiteral("connectionError")) + QStringLiteral(" (getServerError)"));
         }},
        {QStringLiteral("showMsgConfirm"),
         [&](ServicePopup *p) {
             p->showMsgConfirm(m.text(QStringLiteral("sendLogPopupHeadlineDone")),
                               m.text(QStringLiteral("sendLogPopupSublineDone")), false, 0, [] {});
         }},
        {QStringLiteral("Permission refused"),
         [&](ServicePopup *p) {
             p->showMsgConfirm(QStringLiteral("Error"),
                               QStringLiteral("Boothwise requires permission to the Camera and Filesystem to work."));
         }},
    };
    QList<QPair<QString, QImage>> shots;
    // One pop-up at a time: it is shown, settled so that its layout is final, rendered without the
    // stage behind it, and removed before the next is built.
    for (const State &st : states) {
        auto *popup = new ServicePopup();
        st.show(popup);
        settle();
        shots.append({st.caption, Kit::renderToImage(popup)});
        popup->remove(0, true);
        settle();
    }
    {
        auto *popup = new TestModePopup();
        // The service pop-ups above need no such call after their show functions; this one is
        // handed to the manager explicitly.
        PopUpManager::addPopUp(popup, true, true);
        settle();
        shots.append({QStringLiteral("TestModePopup"), Kit::renderToImage(popup)});
        popup->pressOk();
        settle();
    }
    // In place over a screen: the error state on the stage with its backdrop.
    {
        ShotPage *page = newPage(QStringLiteral("Status popup over a screen"));
        page->add(QStringLiteral("Screen content"), label(QStringLiteral("Screen content under the backdrop"), QStringLiteral("label-pref-text")));
        auto *popup = new ServicePopup();
        popup->showMsgConfirm(m.text(QStringLiteral("error")), m.text(QStringLiteral("disasterMessage")));
        save(QStringLiteral("status-onstage"));
        popup->remove(0, true);
        settle();
    }

    // The sheet: grey backdrop, popups in one column (two on tablets), captions above.
    const QSize stage = m_stage->size();
    QFont font(uiFontFamily());
    font.setPixelSize(int(22 * model().SCALE));
    const int pad = model().GRID_UNIT / 2;
    // Decides by the first pop-up's width whether two fit side by side with padding on both sides.
    // For a width of 600 and a pad of 20 the limit is 2 * 640 = 1280: a stage of 1536 gets two
    // columns of 768, one of 750 gets a single column. The list of states is fixed and not empty,
    // so first() is valid.
    const int columns = stage.width() >= 2 * (shots.first().second.width() + 2 * pad) ? 2 : 1;
    const int colW = stage.width() / columns;
    // As high as the stage, or higher when the popups need it.
    QList<int> heights(columns, pad);
    // Adds up each column's height before the sheet is created. An entry takes two font heights
    // for its caption, the image and a pad, and must match the steps of y in the drawing loop
    // below, or the sheet would be cut short. With a font of 22, a pad of 20 and two images of 300
    // in one column: 20 + 2 * (44 + 300 + 20) = 748.
    for (qsizetype i = 0; i < shots.size(); ++i)
        heights[int(i % columns)] += font.pixelSize() * 2 + shots.at(i).second.height() + pad;
    QImage sheet(QSize(stage.width(), qMax(stage.height(), *std::max_element(heights.begin(), heights.end()))),
                 QImage::Format_RGB32);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    p.setFont(font);
    p.setPen(Qt::white);
    QList<int> y(columns, pad);
    for (qsizetype i = 0; i < shots.size(); ++i) {
        // Entries go to the columns in turn, so with two columns the even ones are on the left and
        // the odd ones on the right.
        const int c = int(i % columns);
        const QImage &img = shots.at(i).second;
        // Centres the image in its column. In the second of two columns 768 wide, an image of 600
        // starts at 768 + 168 / 2 = 852.
        const int x = c * colW + (colW - img.width()) / 2;
        p.drawText(QRect(x, y[c], img.width(), font.pixelSize() * 2), Qt::AlignLeft | Qt::AlignVCenter,
                   shots.at(i).first);
        y[c] += font.pixelSize() * 2;
        p.drawImage(x, y[c], img);
        y[c] += img.height() + pad;
    }
    // The painter is ended before the image is saved, so that all drawing has reached the sheet.
    p.end();
    // The name follows the pattern of save(), which cannot be used here because it renders the
    // stage, while the sheet is an image of its own.
    const QString path = QDir(m_outDir).filePath(m_device + QStringLiteral("-gallery-status-popups.png"));
    m_written.append(sheet.save(path) ? path : QString());
    clearStage();
}
