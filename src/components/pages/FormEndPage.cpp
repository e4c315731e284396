#include "components/pages/FormEndPage.h"

#include "kit/PagingScrollContainer.h"

FormEndPage::FormEndPage(PagingScrollContainer *scrollContainer, ValidateLead validateLead,
                         const XmlElement &data, QWidget *parent)
    : BasePage(parent), scrollContainer(scrollContainer), validateLead(std::move(validateLead)), data(data)
{
}

void FormEndPage::update()
{
    if (validateLead)
        results = validateLead();
    emit validated();
}
