#pragma once

#include "utils/XmlUtil.h"

#include <QList>
#include <QStringList>

// Reading the options of a choice field.
namespace ChoiceOptions {
// The field's options/option elements, in order.
QList<pugi::xml_node> options(pugi::xml_node field);
// The label of each option in language `lang` (one per option; "" for an option without a name in it).
QStringList labels(pugi::xml_node field, const QString &lang);
// The `id` text of the option at `index`; "" when there is none.
QString idAt(pugi::xml_node field, int index);
} // namespace ChoiceOptions
