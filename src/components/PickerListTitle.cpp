/*
 * Picks the row look and, when the pop-up content is built, fits the list to a bottom drawer.
 * createPopUpContent() makes the list and hands it to sizeByItemCount(), which leaves it alone
 * without a data provider or outside a drawer.
 */
#include "components/PickerListTitle.h"

#include "components/renderer/BottomBorderItemRenderer.h"
#include "kit/CenteredPanelPopUpContentManager.h"
#include "kit/List.h"

PickerListTitle::PickerListTitle(QWidget *parent) : PickerList(parent)
{
    setItemRendererFactory([] { return new BottomBorderItemRenderer(); });
}

void PickerListTitle::setTitle(const QString &title)
{
    if (title != popUpTitle())
        setPopUpTitle(title);
}

bool PickerListTitle::opensInDrawer()
{
    // The second cast rules out a centred panel that would also pass as a bottom drawer.
    PopUpContentManager *m = popUpContentManager();
    return qobject_cast<BottomDrawerPopUpContentManager *>(m) &&
           !qobject_cast<CenteredPanelPopUpContentManager *>(m);
}

void PickerListTitle::sizeByItemCount(List *list, bool fillHeight)
{
    if (!dataProvider() || !opensInDrawer())
        return;
    const int n = itemCount();
    if (n > 10) {
        // The static cast is valid only because opensInDrawer() has returned true above.
        static_cast<BottomDrawerPopUpContentManager *>(popUpContentManager())->setFillStageHeight(true);
        if (fillHeight)
            list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else if (n >= 6) {
        list->setRequestedRowCount(6);
    }
}

QWidget *PickerListTitle::createPopUpContent()
{
    List *l = createList();
    // Sized once, by the items there are now.
    sizeByItemCount(l, true);
    return l;
}
