#pragma once

#include "kit/KitWidget.h"
#include "utils/XmlUtil.h"

#include <QList>
#include <QPair>

class Label;
class Quad;

// The header row above the search result list: one caption ("label-renderer-search-3-header") per `column`
// of a list view (`view/list`), in the current language, each at its column's share of the width, so the
// captions line up with the cells of rows that use the same outer space and gaps.
class DBSearchHeaderVariable : public KitWidget
{
    Q_OBJECT
public:
    explicit DBSearchHeaderVariable(const XmlElement &data, QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("DBSearchHeaderVariable"); }

    qreal paddingLeft() const { return m_paddingLeft; }
    void setPaddingLeft(qreal v);
    qreal paddingTop() const { return m_paddingTop; }
    void setPaddingTop(qreal v);
    qreal gap() const { return m_gap; }
    void setGap(qreal v);
    const XmlElement &data() const { return m_data; }
    int captionCount() const { return int(m_labels.size()); }
    Label *caption(int i) const { return m_labels.value(i).first; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void relayout();

    XmlElement m_data;
    qreal m_paddingLeft = 0;
    qreal m_paddingTop = 0;
    qreal m_gap = 0;
    Quad *m_background = nullptr;
    Quad *m_borderBottom = nullptr;
    QList<QPair<Label *, pugi::xml_node>> m_labels;
};
