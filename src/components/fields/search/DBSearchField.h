#pragma once

#include "kit/KitWidget.h"
#include "utils/XmlUtil.h"
#include "vo/DBSearchObject.h"

class Label;

// One criterion input of a search screen, built from a `searchfield` element of the lead's search
// definition. It writes its value at once into the element's `lastValue`, so the criteria are saved with the
// lead and come back when the screen opens again. The caption (upper-cased, in the current language) sits
// above the control, which spans the width right below it.
class DBSearchField : public KitWidget
{
    Q_OBJECT
public:
    explicit DBSearchField(const XmlElement &data, QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("DBSearchField"); }

    XmlElement data;
    QString table;
    QString col;
    QString type;
    // "none" without a `wildcard` child; the child's text (also "") with one.
    QString wildcard;
    QString searchString;

    // The criterion as the search sends it.
    DBSearchObject searchObject() const { return DBSearchObject{table, col, searchString, type, wildcard}; }
    // Reload with the `lid` of the parent row; `pass` is the cascade pass it belongs to. Nothing here.
    virtual void update(const QString &parentSearchValue, int pass = 0)
    {
        Q_UNUSED(parentSearchValue);
        Q_UNUSED(pass);
    }
    Label *label() const { return m_label; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // A dropdown with a child_table changed its selection; `pass` as in DBSearchLogic::Cascade.
    void change(int pass);

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *e) override;
    // The input or picker below the caption.
    virtual QWidget *control() const = 0;
    int labelHeight(int width) const;
    void relayout();
    QString caption() const;

private:
    Label *m_label = nullptr;
};
