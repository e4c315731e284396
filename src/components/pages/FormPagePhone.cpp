/*
 * Builds the form between startForm and the base createForm, passing each field that isHidden lets
 * through to the group, which serves as both parent and layout.
 */
#include "components/pages/FormPagePhone.h"

#include "Model.h"
#include "kit/LayoutGroup.h"
#include "kit/VerticalLayout.h"

void FormPagePhone::initialize()
{
    FormPage::initialize();
    const int g = Model::getInstance().GRID_UNIT;
    groupLayout()->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
    groupLayout()->setPadding(g);
    // A GRID_UNIT of 20 gives a gap of 10.
    groupLayout()->setGap(0.5 * g);
}

void FormPagePhone::createForm()
{
    startForm();
    for (pugi::xml_node field : Xml::descendants(data.node(), "field")) {
        if (!isHidden(field))
            groupLayout()->addWidget(getFormElement(field, group()));
    }
    FormPage::createForm();
}
