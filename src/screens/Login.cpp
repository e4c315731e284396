/*
 * Builds the login form in initialize() and keeps it centred through layoutColumn() on each
 * resize. Customer and user name are prefilled from the model and written back as they change,
 * while the password is read from its input only in send(). The return key leads from customer to
 * user to password, where it sends just as the button does. When send() asks ServiceController for
 * the server, the model already holds what was entered.
 */
#include "screens/Login.h"

#include "Model.h"
#include "Theme.h"
#include "controller/ServiceController.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/LayoutGroup.h"
#include "kit/TextInput.h"
#include "kit/TextureAtlas.h"
#include "kit/VerticalLayout.h"
#include "utils/Digest.h"

namespace {
// Supplies the headline colour when no theme is loaded, by finding the table entry that points at
// the same Theme member; black if the table has no such entry.
quint32 defaultHeadlineColor()
{
    for (const Theme::ColorEntry &c : Theme::colorTable())
        if (c.member == &Theme::COLOR_HEADER_TEXT)
            return c.defaultValue;
    return 0x000000;
}
} // namespace

Login::Login(QWidget *parent) : Screen(parent) {}

Login::~Login() = default;

void Login::initialize()
{
    Model &m = Model::getInstance();
    m_column = new LayoutGroup(this);
    auto *layout = new VerticalLayout(m_column);
    layout->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
    // Dividing by 4.0 keeps the fraction: a GRID_UNIT of 10 gives a gap of 2.5, not 2.
    layout->setGap(m.GRID_UNIT / 4.0);

    m_logo = new Image(m_column);
    if (m.atlas)
        m_logo->setTexture(m.atlas->getTexture(QStringLiteral("logo01")));
    // The artwork is white like every atlas texture; on the white screen it takes the headline colour.
    m_logo->setTint(m.theme ? m.theme->COLOR_HEADER_TEXT : defaultHeadlineColor());
    m_logo->setScaleMode(Image::ScaleMode::ShowAll);
    layout->addWidget(m_logo);

    m_appName = new Label(PRODUCT_NAME, m_column);
    m_appName->setStyleName(QStringLiteral("label-appname"));
    layout->addWidget(m_appName);

    m_version = new Label(QStringLiteral("Version ") + m.appVersion, m_column);
    m_version->setStyleName(QStringLiteral("label-pref-small-text"));
    layout->addWidget(m_version);

    // Captures locals by reference, so it must not outlive this call; the handlers connected below
    // capture only this. Each call appends to the layout, so the order of the calls is the order
    // on screen.
    auto makeInput = [&](const QString &promptKey) {
        auto *input = new TextInput(m_column);
        input->setPrompt(m.text(promptKey));
        input->setAccessibleName(m.text(promptKey));
        layout->addWidget(input);
        return input;
    };
    m_customer = makeInput(QStringLiteral("customer"));
    // Set before changed is connected, so filling in the stored value does not run the handler
    // that writes the model.
    m_customer->setText(m.customer);
    m_customer->setReturnKeyLabel(TextInput::ReturnKeyLabel::Next);
    m_customer->setAutoCapitalize(TextInput::AutoCapitalize::None);

    m_user = makeInput(QStringLiteral("user"));
    m_user->setText(m.user);
    m_user->setReturnKeyLabel(TextInput::ReturnKeyLabel::Next);
    m_user->setAutoCapitalize(TextInput::AutoCapitalize::None);

    m_password = makeInput(QStringLiteral("password"));
    m_password->setDisplayAsPassword(true);
    m_password->setReturnKeyLabel(TextInput::ReturnKeyLabel::Go);
    m_password->setAutoCapitalize(TextInput::AutoCapitalize::None);

    m_login = new Button(m.text(QStringLiteral("login")), m_column);
    m_login->setAccessibleName(m.text(QStringLiteral("login")));
    layout->addWidget(m_login);

    // Written at once, so the model always holds what the inputs show.
    connect(m_customer, &TextInput::changed, this,
            [this] { Model::getInstance().customer = m_customer->text(); });
    connect(m_user, &TextInput::changed, this, [this] { Model::getInstance().user = m_user->text(); });
    connect(m_customer, &TextInput::enter, this, [this] { m_user->setFocus(Qt::TabFocusReason); });
    connect(m_user, &TextInput::enter, this, [this] { m_password->setFocus(Qt::TabFocusReason); });
    connect(m_password, &TextInput::enter, this, [this] {
        m_password->clearFocus();
        send();
    });
    connect(m_login, &Button::triggered, this, &Login::send);

    layoutColumn();
}

// Callable before initialize() as well: without an input the password counts as empty.
void Login::send()
{
    // An empty password is sent too: its digest is that of no bytes.
    const QString typed = m_password ? m_password->text() : QString();
    // Stored before getServer() is called, so the lookup starts with the digest in place. Only the
    // digest goes into the model, not the typed text.
    Model::getInstance().password = Digest::sha256HexUtf8(typed);
    ServiceController::getInstance().getServer();
}

void Login::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    layoutColumn();
}

void Login::layoutColumn()
{
    // A resize can arrive before initialize() has created the column.
    if (!m_column)
        return;
    // 512 design units wide (narrower only on a narrower screen), centred both ways.
    const int columnWidth = qMin(width(), int(512 * Model::getInstance().SCALE));
    const QLayout *layout = m_column->layout();
    // The height may depend on the width the column gets, so the layout is asked for that first;
    // the size hint serves when the layout has no such relation.
    const int wanted = layout && layout->hasHeightForWidth() ? layout->heightForWidth(columnWidth)
                                                             : m_column->sizeHint().height();
    // The cap keeps the top offset from going negative: on a screen 600 high, a wanted height of
    // 700 becomes 600 and starts at 0, while 400 starts at 100.
    const int columnHeight = qMin(height(), wanted);
    m_column->setGeometry((width() - columnWidth) / 2, (height() - columnHeight) / 2, columnWidth,
                          columnHeight);
}
