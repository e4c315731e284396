#pragma once

#include "components/popups/PromptCard.h"

#include <functional>

// Asked when the editor tab is chosen while no lead is open: start a new lead, or go to the lead overview.
// The prompt decides nothing; each button closes it and hands the choice to its opener's callback.
class NoLeadPopup : public PromptCard
{
    Q_OBJECT
public:
    NoLeadPopup(std::function<void()> newLeadCallback, std::function<void()> overviewCallback,
                QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("NoLeadPopup"); }

    Button *newLeadButton() const { return m_newLead; }
    Button *overviewButton() const { return m_overview; }

    void newLeadHandler();
    void overviewHandler();

protected:
    void build() override;

private:
    std::function<void()> m_newLeadCallback;
    std::function<void()> m_overviewCallback;
    Button *m_newLead = nullptr;
    Button *m_overview = nullptr;
};
