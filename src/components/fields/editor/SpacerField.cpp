#include "components/fields/editor/SpacerField.h"

#include "Model.h"

#include <cmath>

void SpacerField::initialize()
{
    FormField::initialize();
    const pugi::xml_node h = data.node().child("height");
    if (h) {
        // An empty or non-numeric height gives no space.
        const double v = Xml::text(h).trimmed().toDouble();
        space = std::isfinite(v) ? qMax(0, int(v)) : 0;
    } else {
        space = model->GRID_UNIT;
    }
}
