/*
 * Fixes the base row at four cells and looks up its own style.
 */
#include "components/renderer/DBSearchRenderer4Col.h"

#include "Theme.h"

DBSearchRenderer4Col::DBSearchRenderer4Col(QWidget *parent) : DBSearchRenderer(4, parent) {}

QString DBSearchRenderer4Col::styleLookupKey() const
{
    return Theme::KEY_DB_SEARCH_RENDERER_4COL;
}
