#pragma once

#include "components/fields/editor/FocusController.h"
#include "kit/Kit.h"
#include "kit/TextEditorBase.h"
#include "utils/XmlUtil.h"
#include "utils/validators/ValidatorResult.h"
#include "utils/validators/ValidatorTarget.h"

#include <functional>

class FieldValidator;
class Label;
class Model;
class RelationValidator;

// The base of every field control of a lead form. The control edits its `field` element of the open lead in
// place: every user change is written into the element at once and nothing is kept in the control, so it can
// be destroyed and rebuilt from the element alone. It shows the field's caption above its content, in the
// mandatory style while the field's rule fails.
//
// Subclasses build their content in initialize() after calling the base, report its height for a width in
// contentHeight() and place it at labelHeight in layoutContent().
class FormField : public KitBase<QWidget>, public ValidatorTarget
{
    Q_OBJECT
public:
    using ValidatorLookup = std::function<FieldValidator *(const QString &id)>;

    FormField(const XmlElement &data, ValidatorLookup getValidatorByFieldID, QWidget *parent = nullptr);
    // Releases the hooked validator (its `field` is cleared). The editor disposes its controls before its
    // rules.
    ~FormField() override;

    QString styleLookupKey() const override { return QStringLiteral("FormField"); }

    // The control's y plus its parent's and its grandparent's, each parent offset only when above 0.
    int positionInForm() const;
    // Shows the normal caption when `valid`, the mandatory one otherwise (a group parent's always normal).
    void updateLabel(bool valid) override;
    // Re-reads the element into the control and re-validates; nothing in the base.
    void update() override {}

    const XmlElement &element() const { return data; }
    QString fieldId() const;
    // The caption as shown (upper-cased); "" without one.
    QString caption() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;
    // Re-runs the field's rule (its group's, for a member) and switches the caption; then runs the relations
    // whose source this field is.
    void validateAndUpdateLabel();
    // The content's height below the caption at that width.
    virtual int contentHeight(int width) const
    {
        Q_UNUSED(width);
        return 0;
    }
    // Places the content in the rectangle below the caption.
    virtual void layoutContent(const QRect &area) { Q_UNUSED(area); }
    // A name for assistive tools: the caption, or the field id without one.
    QString accessibleFieldName() const;
    // Writes `value` as the element's `value` child (the write convention of the field element).
    void writeValue(const QString &value);
    QString readValue() const;
    int captionHeight(int width) const;
    // How a field's text input (a line, a block or an auto-complete input) works on the element: it starts
    // with `value`, writes every change back at once and re-validates, and its return key walks the focus
    // chain.
    template<class Editor> void bindTextEditor(Editor *editor, FocusController *fc)
    {
        editor->setText(readValue());
        editor->setAutoCapitalize(TextEditorBase::AutoCapitalize::Sentences);
        editor->setReturnKeyLabel(TextEditorBase::ReturnKeyLabel::Next);
        editor->setAccessibleName(accessibleFieldName());
        connect(editor, &TextEditorBase::changed, this, [this, editor] {
            writeValue(editor->text());
            validateAndUpdateLabel();
        });
        connect(editor, &TextEditorBase::enter, this, [editor, fc] {
            if (fc)
                fc->next(editor);
        });
        if (fc)
            fc->add(editor);
    }
    // Shows the element's `value` again and re-validates.
    template<class Editor> void refreshTextEditor(Editor *editor)
    {
        if (editor)
            editor->setText(readValue());
        validateAndUpdateLabel();
    }

    XmlElement data;
    bool hasLabel = false;
    Label *label = nullptr;
    Label *label2 = nullptr;
    int labelHeight = 0;
    FieldValidator *validator = nullptr;
    ValidatorResult result;
    Model *model = nullptr;

private:
    ValidatorLookup getValidatorByFieldID;
    RelationValidator *relationValidator = nullptr;
    QString m_caption;
};
