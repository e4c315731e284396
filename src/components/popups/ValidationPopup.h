#pragma once

#include "components/popups/PromptCard.h"
#include "utils/validators/ValidatorResult.h"

#include <QList>
#include <functional>

class List;
class Quad;
class VariantListCollection;

// Lists the failed rules of the open lead when the user leaves the editor: a row per failure (its name, and
// below it the localised "page", ": " and its page name) that jumps to the failure's page, then `ok` (stay
// in the editor) and `later` (show `newScreen` through `showScreen`). It reads the failures and calls back;
// it changes neither the lead nor its status. Every way out closes and disposes it.
class ValidationPopup : public PromptCard
{
    Q_OBJECT
public:
    using ShowScreen = std::function<void(const QString &screenId)>;
    using GotoPage = std::function<void(int index)>;

    static constexpr double MAX_LIST_HEIGHT_PHONE = 440;
    static constexpr double MAX_LIST_HEIGHT_TABLET = 640;

    ValidationPopup(const QString &newScreen, ShowScreen showScreen, const QList<ValidatorResult> &errors,
                    GotoPage gotoPage, QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("ValidationPopup"); }

    QString newScreen() const { return m_newScreen; }
    const QList<ValidatorResult> &errors() const { return m_errors; }
    List *list() const { return m_list; }
    Button *okButton() const { return m_ok; }
    Button *laterButton() const { return m_later; }

    // The second line of a failure's row.
    static QString pageText(const ValidatorResult &error);

    void okHandler();
    void laterHandler();
    // A tap on the row of failure `index`: jump to its page, then close.
    void rowHandler(int index);

protected:
    void build() override;

private:
    QString m_newScreen;
    ShowScreen m_showScreen;
    QList<ValidatorResult> m_errors;
    GotoPage m_gotoPage;
    VariantListCollection *m_data = nullptr;
    List *m_list = nullptr;
    Quad *m_ruleTop = nullptr;
    Quad *m_ruleBottom = nullptr;
    Button *m_ok = nullptr;
    Button *m_later = nullptr;
};
