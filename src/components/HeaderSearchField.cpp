/*
 * Wraps a text input in a painted band and passes its change and soft keyboard signals on as its
 * own, so users of the band need not connect to the input. The band's height follows from the
 * input's size hint plus the inset on both sides, whatever the width.
 */
#include "components/HeaderSearchField.h"

#include "Model.h"
#include "Theme.h"
#include "kit/TextInput.h"

#include <QPainter>

HeaderSearchField::HeaderSearchField(QWidget *parent) : KitBase<QWidget>(parent)
{
    const Model &m = Model::getInstance();
    input = new TextInput(this);
    input->setStyleName(QStringLiteral("input-dropdown-search"));
    input->setPrompt(m.text(QStringLiteral("search")));
    input->setAccessibleName(m.text(QStringLiteral("search")));
    connect(input, &TextInput::changed, this, &HeaderSearchField::changed);
    connect(input, &TextEditorBase::softKeyboardActivate, this, &HeaderSearchField::softKeyboardActivate);
    connect(input, &TextEditorBase::softKeyboardDeactivate, this, &HeaderSearchField::softKeyboardDeactivate);
}

int HeaderSearchField::inset() const
{
    // Cut to whole pixels once, so measuring and placing agree: a SCALE of 1.5 gives 18 per side.
    return int(12 * Model::getInstance().SCALE);
}

int HeaderSearchField::heightForWidth(int) const
{
    return input->sizeHint().height() + 2 * inset();
}

QSize HeaderSearchField::sizeHint() const
{
    return QSize(input->sizeHint().width() + 2 * inset(), heightForWidth(0));
}

void HeaderSearchField::resizeEvent(QResizeEvent *)
{
    const int i = inset();
    // A band narrower than its two insets gives the input width 0, not a negative one.
    input->setGeometry(i, i, qMax(0, width() - 2 * i), input->sizeHint().height());
}

void HeaderSearchField::paintEvent(QPaintEvent *)
{
    const Model &m = Model::getInstance();
    QPainter p(this);
    // The band paints itself, so it has to apply the inherited alpha to its own fill.
    p.setOpacity(Kit::effectiveAlpha(this));
    p.fillRect(rect(), QColor::fromRgb(m.theme ? m.theme->COLOR_HEADER_BG : 0xFFFFFF));
}
