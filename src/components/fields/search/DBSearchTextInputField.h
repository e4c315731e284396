#pragma once

#include "components/fields/search/DBSearchField.h"

class FocusController;
class TextInput;

// A text criterion: what is typed is the criterion's value and its `lastValue` at once. The return key moves
// to the next text criterion of the screen's focus chain and never starts a search.
class DBSearchTextInputField : public DBSearchField
{
    Q_OBJECT
public:
    DBSearchTextInputField(const XmlElement &data, FocusController *fc, QWidget *parent = nullptr);
    TextInput *input() const { return m_input; }

protected:
    void initialize() override;
    QWidget *control() const override;

private:
    FocusController *m_fc = nullptr;
    TextInput *m_input = nullptr;
};
