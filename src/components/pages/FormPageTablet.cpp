/*
 * Builds columns from the group and col nodes of the page and sizes them by hand. createForm fills
 * two lists, one for columns that stand alone and one for columns that share a row, and
 * applyColumnWidths gives each list its own fixed width, once after the build and again on each
 * resize. disposeForm empties both lists before the base class disposes the form.
 */
#include "components/pages/FormPageTablet.h"

#include "Model.h"
#include "kit/HorizontalLayout.h"
#include "kit/LayoutGroup.h"
#include "kit/VerticalLayout.h"

void FormPageTablet::initialize()
{
    FormPage::initialize();
    const int g = Model::getInstance().GRID_UNIT;
    groupLayout()->setHorizontalAlign(KitLayout::HorizontalAlign::Center);
    groupLayout()->setPaddings(g, 2 * g, 2 * g, 2 * g);
    groupLayout()->setGap(0.5 * g);
}

LayoutGroup *FormPageTablet::addColumn(QWidget *parent, pugi::xml_node col)
{
    auto *column = new LayoutGroup(parent);
    auto *layout = new VerticalLayout(column);
    layout->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
    layout->setGap(0.5 * Model::getInstance().GRID_UNIT);
    // Looks one level down only, so a field nested deeper inside the col is not found.
    for (pugi::xml_node field : col.children("field")) {
        if (!isHidden(field))
            layout->addWidget(getFormElement(field, column));
    }
    return column;
}

void FormPageTablet::createForm()
{
    startForm();
    singleColumns.clear();
    columns.clear();
    for (pugi::xml_node band : data.node().children("group")) {
        const auto cols = band.children("col");
        // A band without a col gives 0, matches neither branch and adds nothing.
        const int count = int(std::distance(cols.begin(), cols.end()));
        if (count == 1) {
            LayoutGroup *c = addColumn(group(), band.child("col"));
            groupLayout()->addWidget(c);
            singleColumns.append(c);
        } else if (count > 1) {
            auto *row = new LayoutGroup(group());
            auto *layout = new HorizontalLayout(row);
            layout->setGap(2 * Model::getInstance().GRID_UNIT);
            layout->setVerticalAlign(KitLayout::VerticalAlign::Top);
            for (pugi::xml_node col : cols) {
                LayoutGroup *c = addColumn(row, col);
                layout->addWidget(c);
                columns.append(c);
            }
            groupLayout()->addWidget(row);
        }
    }
    applyColumnWidths();
    FormPage::createForm();
}

void FormPageTablet::disposeForm()
{
    singleColumns.clear();
    columns.clear();
    FormPage::disposeForm();
}

void FormPageTablet::applyColumnWidths()
{
    const int g = Model::getInstance().GRID_UNIT;
    // With g = 20 and a width of 1000, single is 920 and half is 440; two halves and their gap of
    // 40 make 920 again.
    const int single = highRes ? 2000 : width() - 4 * g;
    // Half the room whatever the number of columns: a band of three or more is wider than the page.
    const int half = highRes ? (2000 - 2 * g) / 2 : (width() - 6 * g) / 2;
    // An entry turns null when its column is destroyed, hence the test before use.
    for (const auto &c : std::as_const(singleColumns))
        if (c)
            c->setFixedWidth(qMax(0, single));
    for (const auto &c : std::as_const(columns))
        if (c)
            c->setFixedWidth(qMax(0, half));
}

void FormPageTablet::resizeEvent(QResizeEvent *event)
{
    FormPage::resizeEvent(event);
    applyColumnWidths();
}
