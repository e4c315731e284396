#pragma once

#include "components/pages/FormPage.h"

class LayoutGroup;

// A tablet form page: one band per `group`, a band of one `col` as a single column, of several as a row of
// columns; only fields that stand in page/group/col show.
class FormPageTablet : public FormPage
{
    Q_OBJECT
public:
    using FormPage::FormPage;
    void createForm() override;
    void disposeForm() override;

    QList<QPointer<LayoutGroup>> singleColumns;
    QList<QPointer<LayoutGroup>> columns;

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    LayoutGroup *addColumn(QWidget *parent, pugi::xml_node col);
    void applyColumnWidths();
};
