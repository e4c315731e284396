#pragma once

#include "components/pages/FormEndPage.h"

// The tablet end page in customer mode: the visitor's texts on the upload group and no new-lead action (the
// upload leads back to the customer-mode home, where the next visitor starts).
class FormEndPageCustomer : public FormEndPage
{
    Q_OBJECT
public:
    using FormEndPage::FormEndPage;

protected:
    QString uploadLabelKey() const override { return QStringLiteral("uploadCustomer"); }
    QString uploadTextKey() const override { return QStringLiteral("uploadTextCustomer"); }
    bool hasNewLeadGroup() const override { return false; }
};
