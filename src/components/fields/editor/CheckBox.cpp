/*
 * Keeps a check row and its option's XML in step, writing the value before calling back so the
 * callback reads the new state.
 */
#include "components/fields/editor/CheckBox.h"

#include "Model.h"

CheckBox::CheckBox(const XmlElement &data, std::function<void()> callback, QWidget *parent)
    : BoxRow<Check, 34>(Xml::nameText(data.node(), Model::getInstance().lang), parent), data(data),
      callback(std::move(callback)), model(&Model::getInstance())
{
    // Set before connecting, so showing the stored state writes nothing.
    setSelected(Xml::childText(data.node(), "value") == QLatin1String("true"));
    setAccessibleName(label());
    connect(this, &ToggleButton::changed, this, [this](bool on) {
        Xml::setChildText(this->data.node(), "value", on ? QStringLiteral("true") : QStringLiteral("false"));
        if (this->callback)
            this->callback();
    });
}
