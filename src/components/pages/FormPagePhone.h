#pragma once

#include "components/pages/FormPage.h"

// A phone form page: every visible field inside the page, at any depth, one below the other at full width.
class FormPagePhone : public FormPage
{
    Q_OBJECT
public:
    using FormPage::FormPage;
    void createForm() override;

protected:
    void initialize() override;
};
