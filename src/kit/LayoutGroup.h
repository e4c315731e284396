#pragma once

#include "kit/Kit.h"
#include "kit/Texture.h"

class KitLayout;

// The kit's layout container: its children are placed by its KitLayout (VerticalLayout, HorizontalLayout,
// TiledRowsLayout, AnchorLayout; create one with the group as parent, or any QLayout), behind them an
// optional background skin stretched over the whole group. Children not added to the layout stay where
// they are put. The group's alpha (Kit::setAlpha) reaches every kit control inside it, as they paint with
// Kit::effectiveAlpha.
class LayoutGroup : public KitBase<QWidget>
{
    Q_OBJECT
public:
    explicit LayoutGroup(QWidget *parent = nullptr);
    ~LayoutGroup() override;

    QString styleLookupKey() const override { return QStringLiteral("LayoutGroup"); }

    // The group's layout when it is a kit layout (null otherwise).
    KitLayout *kitLayout() const;

    Skin backgroundSkin() const { return m_background; }
    void setBackgroundSkin(const Skin &skin);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Skin m_background;
};
