#include "components/LineHeader.h"

#include "Model.h"
#include "kit/Label.h"
#include "kit/Quad.h"

LineHeader::LineHeader(const QString &text, QWidget *parent) : KitWidget(parent), m_text(text)
{
    setAccessibleName(text);
    // Built at once, so layouts can measure the heading before it is first shown.
    m_label = new Label(m_text, this);
    m_label->setStyleName(QStringLiteral("label-pref-hl"));
    m_rule = new Quad(this);
    m_rule->setColor(RULE_COLOR);
    m_rule->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineHeader::initialize()
{
    m_label->ensureInitialized();
    draw();
}

int LineHeader::ruleHeight() const
{
    const double s = Model::getInstance().SCALE;
    return qMax(1, int(2 * (s > 0 ? s : 1.0)));
}

int LineHeader::heightForWidth(int width) const
{
    const int label = m_label ? m_label->heightForWidth(width) : 0;
    return qMax(0, label) + ruleHeight();
}

QSize LineHeader::sizeHint() const
{
    const int w = m_label ? m_label->sizeHint().width() : 0;
    return QSize(w, heightForWidth(qMax(1, width())));
}

void LineHeader::resizeEvent(QResizeEvent *event)
{
    KitWidget::resizeEvent(event);
    draw();
}

void LineHeader::draw()
{
    if (!m_label)
        return;
    // The label is measured first; the rule lies at its height across the whole width.
    const int labelHeight = qMax(0, m_label->heightForWidth(width()));
    m_label->setGeometry(0, 0, width(), labelHeight);
    m_rule->setGeometry(0, labelHeight, width(), ruleHeight());
}
