#include "screens/Login.h"

#include "Model.h"
#include "Theme.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/TextureAtlas.h"

#include <QPainter>

namespace {
constexpr double COLUMN_WIDTH = 512;
}

Login::Login(QWidget *parent) : Screen(parent) {}

Login::~Login() = default;

void Login::initialize()
{
    const Model &model = Model::getInstance();
    m_logo = new Image(this);
    if (model.atlas) {
        const Texture logo = model.atlas->getTexture(QStringLiteral("logo01"));
        if (!logo.isNull())
            m_logo->setTexture(logo.withScale(model.SCALE));
    }
    // The atlas artwork is white; the logo takes the theme's header text colour.
    if (model.theme)
        m_logo->setTint(model.theme->COLOR_HEADER_TEXT);
    m_appName = new Label(QStringLiteral("Boothwise"), this);
    m_appName->setStyleName(QStringLiteral("label-appname"));
    m_appName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_version = new Label(QStringLiteral("Version ") + model.appVersion, this);
    m_version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (StyleTarget *t : std::initializer_list<StyleTarget *>{m_logo, m_appName, m_version})
        t->ensureInitialized();
    // The version line has no style name of its own; it takes the theme's small editor text.
    if (model.theme)
        m_version->setTextFormat(model.theme->editorSmallTextFormat);
    m_appName->setAccessibleName(m_appName->text());
    m_version->setAccessibleName(m_version->text());
    layoutColumn();
}

void Login::layoutColumn()
{
    if (!m_appName)
        return;
    const Model &model = Model::getInstance();
    const int columnW = int(COLUMN_WIDTH * model.SCALE);
    const int gap = model.GRID_UNIT / 4;
    const QSize logoSize = m_logo->hasTexture() ? m_logo->sizeHint() : QSize();
    const int nameH = m_appName->sizeHint().height();
    const int versionH = m_version->sizeHint().height();
    const int total = logoSize.height() + (logoSize.isEmpty() ? 0 : gap) + nameH + gap + versionH;
    const int x = (width() - columnW) / 2;
    int y = (height() - total) / 2;
    if (!logoSize.isEmpty()) {
        m_logo->setGeometry((width() - logoSize.width()) / 2, y, logoSize.width(), logoSize.height());
        y += logoSize.height() + gap;
    }
    m_appName->setGeometry(x, y, columnW, nameH);
    y += nameH + gap;
    m_version->setGeometry(x, y, columnW, versionH);
}

void Login::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    layoutColumn();
}

void Login::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}
