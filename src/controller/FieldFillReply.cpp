/*
 * Turns a service's XML reply into a flat list of id and value pairs and writes them into the
 * fields of a lead. parse() fills the members from the raw bytes, and apply() then walks the list,
 * so after a failed parse() it finds no entries. Both report failures through the shared m_error,
 * which only parse() clears.
 */
#include "controller/FieldFillReply.h"

bool FieldFillReply::parse(const QByteArray &text)
{
    m_entries.clear();
    m_msg.clear();
    m_leadId.clear();
    m_error.clear();

    pugi::xml_document doc;
    // As a fragment, so that text outside any element is kept and can be told apart from a lone root.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.constData(), size_t(text.size()), pugi::parse_default | pugi::parse_fragment,
                        pugi::encoding_utf8);
    if (!parsed) {
        m_error = QStringLiteral("the reply is no XML document: ") + QString::fromUtf8(parsed.description()) +
                  QStringLiteral(" at offset ") + QString::number(parsed.offset);
        return false;
    }
    pugi::xml_node root;
    int elements = 0;
    bool strayText = false;
    // `root` ends up as the last element seen, which is enough because a count above one is
    // refused below. Whitespace around the root, such as a final newline, is not stray text.
    for (pugi::xml_node n : doc.children()) {
        if (n.type() == pugi::node_element) {
            ++elements;
            root = n;
        } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            if (!QString::fromUtf8(n.value()).trimmed().isEmpty())
                strayText = true;
        }
    }
    // Tested before strayText, so a plain-text reply such as "OK" counts as an empty reply and not
    // as an error.
    if (elements == 0)
        return true;
    if (elements > 1 || strayText) {
        m_error = QStringLiteral("the reply is no XML document: ") +
                  (elements > 1 ? QStringLiteral("more than one root element")
                                : QStringLiteral("text beside the root element"));
        return false;
    }
    if (Xml::nestsDeeperThan(root, Xml::MAX_DEPTH)) {
        m_error = QStringLiteral("the reply is no XML document: nested too deeply");
        return false;
    }
    Xml::normalizeWhitespace(root);
    for (pugi::xml_node entry : root.child("fields").children("field"))
        m_entries.append({Xml::childText(entry, "field_id"), Xml::childText(entry, "value")});
    m_msg = Xml::childText(root, "msg");
    m_leadId = Xml::childText(root, "lead_id");
    return true;
}

int FieldFillReply::apply(pugi::xml_node lead)
{
    if (!lead) {
        m_error = QStringLiteral("no lead is open");
        return -1;
    }
    int applied = 0;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.fieldId.isEmpty())
            continue;
        const pugi::xml_node target = Xml::findDescendant(lead, "field", "id", entry.fieldId);
        if (!target)
            continue;
        if (Xml::childText(target, "type") == QLatin1String("Dropdown")) {
            // The loop runs on after a match, so the last one wins: with option ids "a", "b", "a"
            // and the value "a", chosen goes from 0 to 2, and "2" is written as value and index.
            int chosen = -1;
            int index = 0;
            for (pugi::xml_node option : target.child("options").children("option")) {
                if (Xml::childText(option, "id") == entry.value)
                    chosen = index;
                ++index;
            }
            if (chosen < 0)
                continue;
            const QString text = QString::number(chosen);
            Xml::setChildText(target, "value", text);
            Xml::setChildText(target, "selectedOptionIndex", text);
            Xml::setChildText(target, "selectedOptionID", entry.value);
        } else {
            Xml::setChildText(target, "value", entry.value);
        }
        // Two written entries for the same field both count, and the later value stays.
        ++applied;
    }
    return applied;
}
