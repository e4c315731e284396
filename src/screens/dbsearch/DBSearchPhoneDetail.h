/*
 * Declares a screen that is filled from outside through its properties and builds its widgets once
 * from them, in initialize.
 */
#pragma once

#include "kit/Screen.h"
#include "utils/XmlUtil.h"

#include <QVariant>

class Button;
class FieldLabel;
class Header;
class LayoutGroup;
class ScrollContainer;

// The phone's details of one result row, with apply, which fills the lead's fields and returns to the
// editor.
class DBSearchPhoneDetail : public Screen
{
    Q_OBJECT
public:
    explicit DBSearchPhoneDetail(QWidget *parent = nullptr);
    ~DBSearchPhoneDetail() override;

    QString styleLookupKey() const override { return QStringLiteral("DBSearchPhoneDetail"); }
    void setScreenProperties(const QVariantMap &properties) override;

    XmlElement data;
    // The chosen row as the list screen passed it; apply uses this value, not the text of the
    // labels.
    QVariant item;
    QList<FieldLabel *> detailLabels() const { return m_labels; }
    Button *backButton() const { return m_back; }
    Button *applyButton() const { return m_apply; }
    void apply();

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutScreen();

    // Null until initialize; layoutScreen takes it as the sign that the widgets exist.
    Header *m_header = nullptr;
    Button *m_back = nullptr;
    Button *m_apply = nullptr;
    ScrollContainer *m_scroll = nullptr;
    LayoutGroup *m_values = nullptr;
    // In the order in which the columns first appear; the widgets belong to m_values.
    QList<FieldLabel *> m_labels;
};
