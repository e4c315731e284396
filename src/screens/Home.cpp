/*
 * Supplies the tablet's cover picture, picker kind and layout to the shared home screen. The base
 * class calls buildDevice() once its own controls exist and then draw(), which runs again on
 * resizes. draw() measures both columns first, because the height of the group decides how much of
 * the cover fits, and only then places anything below the logo.
 */
#include "screens/Home.h"

#include "Model.h"
#include "Theme.h"
#include "kit/AssetStore.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/PickerList.h"
#include "kit/TextureAtlas.h"

#include <cmath>

Home::Home(QWidget *parent) : HomeBase(parent) {}

Home::~Home() = default;

// The caption is not needed here: addPicker() sets the parent, the prompt and the accessible names
// on the picker it gets back.
PickerList *Home::createPicker(const QString &)
{
    return new PickerList(this);
}

QString Home::captionStyleName() const
{
    return Theme::LABEL_FIELD_LABEL;
}

// Has to create the image before the first draw(), which reads its texture size.
void Home::buildDevice()
{
    const Model &m = Model::getInstance();
    image = new Image(this);
    image->setAccessibleName(QStringLiteral("cover"));
    image->setPixelSnapping(true);
    image->setScaleMode(Image::ScaleMode::Cover);
    if (m.assets && m.assets->hasTexture(QStringLiteral("cover"))) {
        image->setTexture(m.assets->getTexture(QStringLiteral("cover")));
    } else if (m.atlas) {
        image->setTexture(m.atlas->getTexture(QStringLiteral("cover_fallback")));
        // White artwork: it takes the theme's colour to show on the white screen.
        if (m.theme)
            image->setTint(m.theme->COLOR_EDITOR_ICON);
    }
    // Under everything else.
    image->lower();
}

void Home::draw()
{
    const Model &m = Model::getInstance();
    const double s = m.SCALE;
    const int grid = m.GRID_UNIT;
    const int W = width();
    const int H = height();
    const int logoBottom = placeLogo();

    // The column group: two columns of 512 units, 2 grid units apart, a grid unit above and below.
    const int colW = int(std::lround(512 * s));
    const int gap = 2 * grid;
    const int groupGap = int(std::lround(0.5 * grid));
    int leftH = 0;
    const QList<QPair<Label *, PickerList *>> groups = {
        {langCaption, langPicker}, {sheetCaption, sheetPicker}, {userCaption, userPicker}};
    for (int i = 0; i < groups.size(); ++i)
        leftH += (i ? groupGap : 0) + heightFor(groups[i].first, colW) + heightFor(groups[i].second, colW);
    const int buttonGap = int(std::lround(12 * s));
    const int buttonH = heightFor(newButton, colW);
    const int teaserH = heightFor(teaser, colW);
    // Includes a grid unit above the button, which the right column's starting position adds again
    // below.
    const int rightH = grid + buttonH + buttonGap + teaserH;
    const int inner = qMax(leftH, rightH);
    const int G = grid + inner + grid;

    // The cover: 2048 units wide, centred, below the logo.
    const int coverW = int(std::lround(2048 * s));
    const QSize tex = image->texture().size();
    // The height follows the texture's proportions; an empty texture gives 0 instead of a division
    // by zero.
    const int C = tex.width() > 0 ? int(std::lround(double(coverW) * tex.height() / tex.width())) : 0;
    const int T = logoBottom + int(std::lround(LOGO_PADDING_BOTTOM));
    const int coverX = (W - coverW) / 2;
    int groupTop;
    // Example with T 200, C 1000 and G 480: a height of 1536 leaves 1056 above the group, so the
    // cover is cut to 856 and the group starts at 1056. At a height of 2000 the cover fits, and
    // the group is centred in the rest, starting at 1360.
    if (T + C > H - G) {
        // Too low for all of it: the middle band of the picture, the group at the bottom edge.
        image->setGeometry(coverX, T, coverW, qMax(0, H - G - T));
        groupTop = H - G;
    } else {
        image->setGeometry(coverX, T, coverW, C);
        groupTop = T + C + (H - (T + C) - G) / 2;
    }

    const int rowX = (W - (2 * colW + gap)) / 2;
    // The shorter column is centred against the taller one, whose height is inner.
    int y = groupTop + grid + (inner - leftH) / 2;
    for (int i = 0; i < groups.size(); ++i) {
        if (i)
            y += groupGap;
        const int ch = heightFor(groups[i].first, colW);
        groups[i].first->setGeometry(rowX, y, colW, ch);
        y += ch;
        const int ph = heightFor(groups[i].second, colW);
        groups[i].second->setGeometry(rowX, y, colW, ph);
        y += ph;
    }
    const int rightX = rowX + colW + gap;
    y = groupTop + grid + (inner - rightH) / 2 + grid;
    newButton->setGeometry(rightX, y, colW, buttonH);
    teaser->setGeometry(rightX, y + buttonH + buttonGap, colW, teaserH);
}
