#pragma once

#include "components/pages/FormEndPage.h"

// The phone end page: the status column above the actions column, both at the page's full width.
class FormEndPagePhone : public FormEndPage
{
    Q_OBJECT
public:
    using FormEndPage::FormEndPage;

protected:
    bool stacksColumns() const override { return true; }
};
