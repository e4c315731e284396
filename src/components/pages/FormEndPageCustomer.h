#pragma once

#include "components/pages/FormEndPage.h"

// The end page in customer mode.
class FormEndPageCustomer : public FormEndPage
{
    Q_OBJECT
public:
    using FormEndPage::FormEndPage;
};
