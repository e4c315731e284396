/*
 * Reads a criterion's query settings from its XML element and stacks an optional caption above the
 * control that a subclass supplies through control(). The height depends on the width:
 * heightForWidth() adds the caption's height to the control's hint, and relayout() places both by
 * that same caption height.
 */
#include "components/fields/search/DBSearchField.h"

#include "Model.h"
#include "Theme.h"
#include "kit/Label.h"

DBSearchField::DBSearchField(const XmlElement &data, QWidget *parent) : KitWidget(parent), data(data)
{
    const pugi::xml_node n = data.node();
    table = Xml::childText(n, "table");
    col = Xml::childText(n, "col");
    type = Xml::childText(n, "type");
    wildcard = n.child("wildcard") ? Xml::childText(n, "wildcard") : QStringLiteral("none");
}

QString DBSearchField::caption() const
{
    return Xml::nameText(data.node(), Model::getInstance().lang);
}

void DBSearchField::initialize()
{
    KitWidget::initialize();
    const QString name = caption();
    if (!name.isEmpty()) {
        m_label = new Label(name.toUpper(), this);
        m_label->setStyleName(Theme::LABEL_FIELD_LABEL);
    }
}

int DBSearchField::labelHeight(int width) const
{
    return m_label ? m_label->heightForWidth(qMax(1, width)) : 0;
}

int DBSearchField::heightForWidth(int width) const
{
    // Null until the subclass has built its control, which DBSearchTextInputField does only after
    // the base initialize(); the height is then the caption's alone.
    const QWidget *c = control();
    return labelHeight(width) + (c ? c->sizeHint().height() : 0);
}

QSize DBSearchField::sizeHint() const
{
    const int w = width() > 0 ? width() : 300;
    return QSize(w, heightForWidth(w));
}

void DBSearchField::relayout()
{
    const int lh = labelHeight(width());
    if (m_label)
        m_label->setGeometry(0, 0, width(), lh);
    if (QWidget *c = control())
        c->setGeometry(0, lh, width(), c->sizeHint().height());
}

void DBSearchField::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    relayout();
}
