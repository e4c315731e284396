#pragma once

#include "components/popups/PromptCard.h"

// Tells that the chosen lead cannot be edited any more (its document is confirmed by the server and only
// its pictures are pending). OK closes it; nothing else changes.
class NoEditPopup : public PromptCard
{
    Q_OBJECT
public:
    explicit NoEditPopup(QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("NoEditPopup"); }

    Button *okButton() const { return m_ok; }
    void okHandler();

protected:
    void build() override;

private:
    Button *m_ok = nullptr;
};
