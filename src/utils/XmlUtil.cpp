#include "utils/XmlUtil.h"

#include <sstream>

XmlElement XmlElement::deepCopy(pugi::xml_node source)
{
    if (!source)
        return {};
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node copy = doc->append_copy(source);
    return XmlElement(doc, copy);
}

XmlElement XmlElement::parse(const QByteArray &bytes, QString *error)
{
    // Bytes that are no UTF-8 are decoded here once, as every later reader (QString, the store) decodes
    // them, so a document and its stored copy have the same text and digest.
    const QByteArray utf8 = bytes.isValidUtf8() ? bytes : QString::fromUtf8(bytes).toUtf8();
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_parse_result r =
        doc->load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        if (error)
            *error = QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(r.description())).arg(r.offset);
        return {};
    }
    pugi::xml_node root = doc->document_element();
    if (!root) {
        if (error)
            *error = QStringLiteral("no element");
        return {};
    }
    if (Xml::nestsDeeperThan(root, Xml::MAX_DEPTH)) {
        if (error)
            *error = QStringLiteral("the document nests elements deeper than %1 levels").arg(Xml::MAX_DEPTH);
        return {};
    }
    Xml::normalizeWhitespace(root);
    return XmlElement(doc, root);
}

XmlElement XmlElement::create(const QString &rootName)
{
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node root = doc->append_child(Xml::u8(rootName).c_str());
    return XmlElement(doc, root);
}

QString XmlElement::toString() const
{
    return Xml::toString(m_node);
}
QByteArray XmlElement::toUtf8() const
{
    return Xml::toUtf8(m_node);
}

namespace Xml {

QString text(pugi::xml_node n)
{
    return n ? qs(n.text().get()) : QString();
}

QString childText(pugi::xml_node n, const char *name)
{
    return n ? qs(n.child(name).text().get()) : QString();
}

QString attr(pugi::xml_node n, const char *name)
{
    return n ? qs(n.attribute(name).value()) : QString();
}

void setText(pugi::xml_node n, const QString &value)
{
    if (!n)
        return;
    while (n.first_child())
        n.remove_child(n.first_child());
    n.append_child(pugi::node_pcdata).set_value(u8(value).c_str());
}

pugi::xml_node setChildText(pugi::xml_node parent, const char *name, const QString &value)
{
    if (!parent)
        return {};
    pugi::xml_node child = parent.child(name);
    if (!child)
        child = parent.append_child(name);
    else
        for (pugi::xml_node extra = child.next_sibling(name); extra;) {
            pugi::xml_node next = extra.next_sibling(name);
            parent.remove_child(extra);
            extra = next;
        }
    setText(child, value);
    return child;
}

QByteArray toUtf8(pugi::xml_node n)
{
    if (!n)
        return {};
    // Texts are written without white space at their ends, as every reader gets them; the document itself
    // is left as it is.
    pugi::xml_document trimmedCopy;
    const bool untrimmed = n.type() == pugi::node_element && n.find_node([](pugi::xml_node c) {
        if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata)
            return false;
        const QString t = qs(c.value());
        return !t.isEmpty() && t.size() != t.trimmed().size();
    });
    if (untrimmed) {
        n = trimmedCopy.append_copy(n);
        normalizeWhitespace(n);
    }
    std::ostringstream out;
    n.print(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString toString(pugi::xml_node n)
{
    return QString::fromUtf8(toUtf8(n));
}

bool nestsDeeperThan(pugi::xml_node n, int limit)
{
    if (!n)
        return false;
    // Walked without recursion, however deep the document is.
    int level = 1;
    if (level > limit)
        return true;
    for (pugi::xml_node c = n.first_child(); c;) {
        if (c.type() == pugi::node_element) {
            if (level + 1 > limit)
                return true;
            if (c.first_child()) {
                ++level;
                c = c.first_child();
                continue;
            }
        }
        while (c != n && !c.next_sibling()) {
            c = c.parent();
            --level;
        }
        c = c == n ? pugi::xml_node() : c.next_sibling();
    }
    return false;
}

void normalizeWhitespace(pugi::xml_node n)
{
    if (!n)
        return;
    // Document order without recursion: documents from outside may nest deeper than the stack allows.
    auto following = [n](pugi::xml_node c) {
        for (; c && c != n; c = c.parent())
            if (const pugi::xml_node s = c.next_sibling())
                return s;
        return pugi::xml_node();
    };
    for (pugi::xml_node c = n.first_child(); c;) {
        if (c.type() == pugi::node_element && c.first_child()) {
            c = c.first_child();
            continue;
        }
        const pugi::xml_node next = following(c);
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            const QString t = qs(c.value()).trimmed();
            if (t.isEmpty())
                c.parent().remove_child(c);
            else
                c.set_value(u8(t).c_str());
        }
        c = next;
    }
}

pugi::xml_node findDescendant(pugi::xml_node root, const char *name, const char *childName,
                              const QString &value)
{
    const std::string v = u8(value);
    return root.find_node([&](pugi::xml_node n) {
        return n.type() == pugi::node_element && std::string_view(n.name()) == name &&
               v == n.child(childName).text().get();
    });
}

QString nameText(pugi::xml_node element, const QString &lang)
{
    const std::string l = u8(lang);
    for (pugi::xml_node n : element.child("name").children("lang")) {
        if (l == n.attribute("lang").value())
            return qs(n.attribute("value").value());
    }
    return QString();
}

QList<pugi::xml_node> descendants(pugi::xml_node root, const char *name)
{
    QList<pugi::xml_node> out;
    pugi::xml_node n = root.first_child();
    while (n && n != root) {
        if (n.type() == pugi::node_element && std::string_view(n.name()) == name)
            out.append(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != root && !n.next_sibling())
            n = n.parent();
        if (n != root)
            n = n.next_sibling();
    }
    return out;
}

} // namespace Xml
