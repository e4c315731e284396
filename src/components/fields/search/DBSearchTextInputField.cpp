#include "components/fields/search/DBSearchTextInputField.h"

#include "components/fields/editor/FocusController.h"
#include "kit/TextInput.h"

DBSearchTextInputField::DBSearchTextInputField(const XmlElement &data, FocusController *fc, QWidget *parent)
    : DBSearchField(data, parent), m_fc(fc)
{
}

QWidget *DBSearchTextInputField::control() const
{
    return m_input;
}

void DBSearchTextInputField::initialize()
{
    DBSearchField::initialize();
    m_input = new TextInput(this);
    m_input->setAutoCapitalize(TextEditorBase::AutoCapitalize::Sentences);
    m_input->setReturnKeyLabel(TextEditorBase::ReturnKeyLabel::Next);
    m_input->setAccessibleName(caption().isEmpty() ? col : caption());
    // Attached before the stored text is restored, so a restored text is a criterion at once.
    connect(m_input, &TextEditorBase::changed, this, [this] {
        searchString = m_input->text();
        Xml::setChildText(data.node(), "lastValue", searchString);
    });
    connect(m_input, &TextEditorBase::enter, this, [this] {
        if (m_fc)
            m_fc->next(m_input);
    });
    if (m_fc)
        m_fc->add(m_input);
    const QString last = Xml::childText(data.node(), "lastValue");
    if (!last.isEmpty()) {
        m_input->setText(last);
        // setText may stay quiet for a text set by code; the value counts either way.
        searchString = m_input->text();
    }
    relayout();
}
