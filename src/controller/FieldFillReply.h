#pragma once

#include "utils/XmlUtil.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The reply of the OCR and scan-data services: `fields/field` entries, each naming a lead field by
// `field_id` and the `value` it gets, and an optional `msg` for the user. Everything in it is taken as plain
// text. Parsing and applying work without widgets, so the services' rules can be checked on their own.
class FieldFillReply
{
public:
    struct Entry
    {
        QString fieldId;
        QString value;
    };

    // Reads `text`. A text that holds no element at all (empty, or plain text) is a reply without entries
    // and without `msg`. False, with error(), when the text is broken markup, or holds text or further
    // elements beside its root element, or nests deeper than Xml::MAX_DEPTH.
    bool parse(const QByteArray &text);

    QString error() const { return m_error; }
    const QList<Entry> &entries() const { return m_entries; }
    // The message for the user; "" when absent.
    QString msg() const { return m_msg; }
    // The lead the server says the reply is for; "" when it names none.
    QString leadId() const { return m_leadId; }

    // Fills `lead` in entry order: the target of an entry is the first `field` at any depth whose `id` equals
    // its `field_id`; an entry without a target (or without a `field_id`) is skipped. A "Dropdown" target
    // takes the last of its options whose `id` equals the value, as a pick by the user writes it (`value`
    // and `selectedOptionIndex` the option's index, `selectedOptionID` its id) and keeps its choice when
    // none does; any other target gets the value as its `value`. Returns how many entries were applied;
    // -1 with error() for a null lead.
    int apply(pugi::xml_node lead);

private:
    QList<Entry> m_entries;
    QString m_msg;
    QString m_leadId;
    QString m_error;
};
