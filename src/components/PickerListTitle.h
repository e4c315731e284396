#pragma once

#include "kit/PickerList.h"

// A picker that heads its pop-up with `title` (where the pop-up shows a heading) and, in a bottom drawer,
// sizes its list by the number of items: more than 10 fill the stage height, 6 to 10 show six rows, fewer
// their natural height. Rows are BottomBorderItemRenderer rows.
class PickerListTitle : public PickerList
{
    Q_OBJECT
public:
    explicit PickerListTitle(QWidget *parent = nullptr);

    QString title() const { return popUpTitle(); }
    void setTitle(const QString &title);

protected:
    QWidget *createPopUpContent() override;
    // Whether the pop-up is a bottom drawer (not the centred panel or a callout).
    bool opensInDrawer();
    // The sizing by item count, for a list in a drawer; `fillHeight` tells whether the list takes the height.
    void sizeByItemCount(List *list, bool fillHeight);
};
