/*
 * Registers two factories, the tablet's first and the phone's second; each call creates a new
 * screen without a parent.
 */
#include "screens/dbsearch/DBSearchScreens.h"

#include "components/fields/editor/DBSearchButtonField.h"
#include "screens/dbsearch/DBSearchPhone.h"
#include "screens/dbsearch/DBSearchTablet.h"

void DBSearchScreens::install()
{
    DBSearchButtonField::setScreenFactories([]() -> QWidget * { return new DBSearchTablet(); },
                                            []() -> QWidget * { return new DBSearchPhone(); });
}
