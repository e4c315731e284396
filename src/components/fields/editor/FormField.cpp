/*
 * Gives a field control its caption, its rule and its layout, leaving the content to subclasses.
 * initialize() looks up the validators and creates the caption, twice when a rule applies: once in
 * the normal and once in the mandatory style. validateAndUpdateLabel() runs the rule and shows one
 * of the two, then runs the field's relation. On resize the caption takes the top and
 * layoutContent() receives the rest.
 */
#include "components/fields/editor/FormField.h"

#include "Model.h"
#include "Theme.h"
#include "kit/Label.h"
#include "utils/validators/FieldValidator.h"
#include "utils/validators/ParentHelperValidator.h"
#include "utils/validators/RelationValidator.h"
#include "utils/validators/ValidatorGroup.h"

#include <QResizeEvent>

FormField::FormField(const XmlElement &data, ValidatorLookup getValidatorByFieldID, QWidget *parent)
    : KitBase<QWidget>(parent), data(data), model(&Model::getInstance()),
      getValidatorByFieldID(std::move(getValidatorByFieldID))
{
}

FormField::~FormField()
{
    // Cleared only if it still points here, because another control may have hooked itself to the
    // same validator since.
    if (validator && validator->field == this)
        validator->field = nullptr;
    validator = nullptr;
    relationValidator = nullptr;
}

QString FormField::fieldId() const
{
    return Xml::childText(data.node(), "id");
}

QString FormField::caption() const
{
    return m_caption;
}

QString FormField::accessibleFieldName() const
{
    return m_caption.isEmpty() ? fieldId() : m_caption;
}

QString FormField::readValue() const
{
    return Xml::childText(data.node(), "value");
}

void FormField::writeValue(const QString &value)
{
    Xml::setChildText(data.node(), "value", value);
}

void FormField::initialize()
{
    const pugi::xml_node n = data.node();
    const QString text = Xml::nameText(n, model->lang);
    hasLabel = !text.isEmpty();

    // A validator is looked up only for a field that is mandatory by itself or belongs to a
    // mandatory group.
    if (Xml::childText(n, "mandatory") == QLatin1String("standard") ||
        !Xml::childText(n, "mandatory_group_parent").isEmpty()) {
        validator = getValidatorByFieldID ? getValidatorByFieldID(fieldId()) : nullptr;
        if (validator)
            validator->field = this;
    }
    const pugi::xml_node relations = n.child("mandatory_field_relation");
    if (relations && relations.first_child())
        relationValidator = model->relationValidatorsByID.value(fieldId());

    if (hasLabel) {
        m_caption = text.toUpper();
        label = new Label(m_caption, this);
        label->setStyleName(Theme::LABEL_FIELD_LABEL);
        label->setWordWrap(true);
        if (validator) {
            label2 = new Label(m_caption, this);
            label2->setStyleName(Theme::LABEL_FIELD_LABEL_MANDATORY);
            label2->setWordWrap(true);
            // Both captions start hidden, and the validation below shows the fitting one.
            label->hide();
            label2->hide();
            validateAndUpdateLabel();
            // validateAndUpdateLabel() has already run the relation, so returning here avoids a
            // second run.
            return;
        }
    }
    if (relationValidator)
        relationValidator->validate();
}

void FormField::validateAndUpdateLabel()
{
    if (validator) {
        if (validator->group) {
            // The group's result stands for each member. A lone validator that returns no result
            // leaves the previous one in force.
            result = validator->group->validate();
        } else if (const auto r = validator->validate()) {
            result = *r;
        }
        updateLabel(result.valid);
    }
    if (relationValidator)
        relationValidator->validate();
}

void FormField::updateLabel(bool valid)
{
    if (!label)
        return;
    if (dynamic_cast<ParentHelperValidator *>(validator))
        valid = true;
    if (label2 && valid && !label2->isHidden())
        label2->hide();
    // isHidden() reports the label's own flag. isVisible() would be false for both captions until
    // the whole page is shown.
    if (valid && label->isHidden())
        label->show();
    if (!valid && label2) {
        if (!label->isHidden())
            label->hide();
        if (label2->isHidden())
            label2->show();
    }
}

int FormField::positionInForm() const
{
    int y = this->y();
    // With y 40, a parent at 300 and a grandparent at -120 the result is 340, as the negative
    // offset is left out.
    if (const QWidget *p = parentWidget()) {
        if (p->y() > 0)
            y += p->y();
        if (const QWidget *pp = p->parentWidget(); pp && pp->y() > 0)
            y += pp->y();
    }
    return y;
}

int FormField::captionHeight(int width) const
{
    if (!label)
        return 0;
    // Measured on the normal caption for both styles, so switching them does not move the content.
    return label->heightForWidth(width);
}

int FormField::heightForWidth(int width) const
{
    const int caption = captionHeight(width);
    return caption + contentHeight(width);
}

QSize FormField::sizeHint() const
{
    const int w = width() > 0 ? width() : 400;
    return QSize(w, heightForWidth(w));
}

void FormField::resizeEvent(QResizeEvent *event)
{
    KitBase<QWidget>::resizeEvent(event);
    const int w = width();
    labelHeight = captionHeight(w);
    if (label)
        label->setGeometry(0, 0, w, labelHeight);
    if (label2)
        label2->setGeometry(0, 0, w, labelHeight);
    // At 400 by 100 with a caption 30 high, the content gets 400 by 70 starting at y 30. A control
    // lower than its caption gets height 0.
    layoutContent(QRect(0, labelHeight, w, qMax(0, height() - labelHeight)));
}
