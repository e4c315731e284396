/*
 * Stacks a caption and a value, each as high as its text needs at the given width. Setters only
 * store their text until initialize() has created the labels; after that they also update the
 * label and lay out again. Measuring and placing use the same heights and the same gap, so the
 * reported height ends where the value ends.
 */
#include "components/FieldLabel.h"

#include "Model.h"
#include "kit/Label.h"

namespace {
constexpr double VALUE_GAP = 4;

bool sameText(const QString &a, const QString &b)
{
    // Qt treats a null and an empty string as equal, but they are displayed differently here, so a
    // change from one to the other must count as a change.
    return a == b && a.isNull() == b.isNull();
}

int labelHeight(const Label *l, int width)
{
    // A label that does not wrap to a width reports its height through the size hint instead.
    return l->hasHeightForWidth() ? l->heightForWidth(width) : l->sizeHint().height();
}
} // namespace

FieldLabel::FieldLabel(const QString &valueStyle, QWidget *parent)
    : KitWidget(parent), m_valueStyle(valueStyle)
{
}

void FieldLabel::initialize()
{
    // Built once: both labels show the stored texts exactly as stored.
    m_nameLabel = new Label(m_fieldName, this);
    m_nameLabel->setStyleName(QStringLiteral("field-label-name"));
    m_valueLabel = new Label(m_fieldValue, this);
    m_valueLabel->setStyleName(m_valueStyle);
    m_nameLabel->ensureInitialized();
    m_valueLabel->ensureInitialized();
    relayout();
}

QString FieldLabel::shown(const QString &text)
{
    // Null is tested first because isEmpty() is true for null strings as well.
    if (text.isNull())
        return QString();
    return text.isEmpty() ? EMPTY_VALUE : text;
}

void FieldLabel::setFieldName(const QString &name)
{
    if (sameText(name, m_fieldName))
        return;
    m_fieldName = name;
    if (m_nameLabel) {
        m_nameLabel->setText(shown(name));
        relayout();
    }
}

void FieldLabel::setFieldValue(const QString &value)
{
    if (sameText(value, m_fieldValue))
        return;
    m_fieldValue = value;
    if (m_valueLabel) {
        m_valueLabel->setText(shown(value));
        relayout();
    }
}

int FieldLabel::heightForWidth(int width) const
{
    // Both labels are created together, so this one check covers the value label too.
    if (!m_nameLabel)
        return 0;
    const double s = Model::getInstance().SCALE > 0 ? Model::getInstance().SCALE : 1.0;
    // The scaled gap is cut to whole pixels just as in relayout(): a SCALE of 1.5 gives 6.
    return labelHeight(m_nameLabel, width) + int(VALUE_GAP * s) + labelHeight(m_valueLabel, width);
}

QSize FieldLabel::sizeHint() const
{
    const int w = width() > 0 ? width() : 200;
    const int textW =
        m_nameLabel ? qMax(m_nameLabel->sizeHint().width(), m_valueLabel->sizeHint().width()) : 0;
    return QSize(qMax(textW, 1), heightForWidth(w));
}

void FieldLabel::resizeEvent(QResizeEvent *event)
{
    KitWidget::resizeEvent(event);
    relayout();
}

void FieldLabel::relayout()
{
    if (!m_nameLabel)
        return;
    const double s = Model::getInstance().SCALE > 0 ? Model::getInstance().SCALE : 1.0;
    const int w = width();
    const int nameH = labelHeight(m_nameLabel, w);
    m_nameLabel->setGeometry(0, 0, w, nameH);
    const int valueTop = nameH + int(VALUE_GAP * s);
    m_valueLabel->setGeometry(0, valueTop, w, labelHeight(m_valueLabel, w));
    // New text or a new width can change the height, so the parent layout is told to ask again.
    updateGeometry();
}
