#pragma once

#include "screens/dbsearch/DBSearchBase.h"

class Header;
class LayoutGroup;
class LoadingAnimation;
class ScrollContainer;

// The phone's criteria screen: the inputs fade in once the navigator's slide has ended; a search with rows
// opens the list screen, any other answer shows its message below the search button.
class DBSearchPhoneStart : public DBSearchBase
{
    Q_OBJECT
public:
    explicit DBSearchPhoneStart(QWidget *parent = nullptr);
    ~DBSearchPhoneStart() override;

    QString styleLookupKey() const override { return QStringLiteral("DBSearchPhoneStart"); }

    Label *message() const { return m_message; }
    bool criteriaBuilt() const { return m_built; }
    Button *closeButton() const { return m_close; }
    ScrollContainer *container() const { return m_scroll; }

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *e) override;
    void showLoading() override;
    void showOutcome(const DBSearchLogic::Outcome &outcome) override;

private:
    void buildInputs();
    void layoutScreen();
    void showMessage(const QString &text);

    Header *m_header = nullptr;
    Button *m_close = nullptr;
    ScrollContainer *m_scroll = nullptr;
    LayoutGroup *m_content = nullptr;
    LayoutGroup *m_criteria = nullptr;
    Label *m_message = nullptr;
    LoadingAnimation *m_spinner = nullptr;
    bool m_built = false;
};
