/*
 * The error text is written before the options are walked, so a passing result carries it too; a
 * field without options fails.
 */
#include "utils/validators/CheckboxValidator.h"

bool CheckboxValidator::holds(QString *errorMsg) const
{
    *errorMsg = requiredError;
    for (pugi::xml_node o : source.node().child("options").children("option")) {
        if (Xml::childText(o, "value") == QLatin1String("true"))
            return true;
    }
    return false;
}
