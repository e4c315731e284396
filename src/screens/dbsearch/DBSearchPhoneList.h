#pragma once

#include "kit/Screen.h"
#include "utils/XmlUtil.h"

#include <QVariantList>

class Button;
class DBSearchHeaderVariable;
class Header;
class List;
class VariantListCollection;

// The phone's result list: the rows of the last search under the column header; a chosen row opens its
// details.
class DBSearchPhoneList : public Screen
{
    Q_OBJECT
public:
    explicit DBSearchPhoneList(QWidget *parent = nullptr);
    ~DBSearchPhoneList() override;

    QString styleLookupKey() const override { return QStringLiteral("DBSearchPhoneList"); }
    void setScreenProperties(const QVariantMap &properties) override;

    XmlElement data;
    QVariantList result;
    List *list() const { return m_list; }
    Button *backButton() const { return m_back; }

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutScreen();
    void rowChosen();

    Header *m_header = nullptr;
    Button *m_back = nullptr;
    DBSearchHeaderVariable *m_columnHeader = nullptr;
    List *m_list = nullptr;
    VariantListCollection *m_rows = nullptr;
};
