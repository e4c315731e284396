#pragma once

#include "components/pages/BasePage.h"
#include "utils/XmlUtil.h"
#include "utils/validators/ValidatorResult.h"

#include <QPointer>
#include <functional>

class PagingScrollContainer;

// The page after the last form page. Each time it becomes the current page it validates the lead.
class FormEndPage : public BasePage
{
    Q_OBJECT
public:
    using ValidateLead = std::function<const QList<ValidatorResult> &()>;

    FormEndPage(PagingScrollContainer *scrollContainer, ValidateLead validateLead, const XmlElement &data,
                QWidget *parent = nullptr);
    void update() override;

    QPointer<PagingScrollContainer> scrollContainer;
    ValidateLead validateLead;
    XmlElement data;
    // The failures of the last validation.
    QList<ValidatorResult> results;

signals:
    void validated();
};
