/*
 * Reads a field's options in document order, so a position in options() and labels() means the
 * same option.
 */
#include "components/fields/editor/ChoiceOptions.h"

namespace ChoiceOptions {
QList<pugi::xml_node> options(pugi::xml_node field)
{
    QList<pugi::xml_node> out;
    for (pugi::xml_node o : field.child("options").children("option"))
        out.append(o);
    return out;
}

QStringList labels(pugi::xml_node field, const QString &lang)
{
    QStringList out;
    for (pugi::xml_node o : field.child("options").children("option"))
        out.append(Xml::nameText(o, lang));
    return out;
}

QString idAt(pugi::xml_node field, int index)
{
    // An index outside the list, such as -1 for no selection, gives an empty id.
    const QList<pugi::xml_node> all = options(field);
    return index >= 0 && index < all.size() ? Xml::childText(all.at(index), "id") : QString();
}
} // namespace ChoiceOptions
