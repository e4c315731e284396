#include "utils/XmlUtil.h"

#include <QByteArrayView>
#include <cstring>
#include <string_view>

XmlElement XmlElement::deepCopy(pugi::xml_node source)
{
    if (!source)
        return {};
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node copy = doc->append_copy(source);
    return XmlElement(doc, copy);
}

namespace {
// Whether pugixml's own trimming (blanks, tabs and line ends at the ends of texts) gives what trimming with
// QString does: the text holds no other white space that QString trims (vertical tab, form feed, the
// Unicode spaces), no character reference and no CDATA section (which pugixml does not trim).
bool asciiTrimIsEnough(const QByteArray &utf8)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.constData());
    const auto *end = p + utf8.size();
    // Eight bytes at a time past plain ASCII without vertical tabs or form feeds.
    constexpr quint64 ONES = 0x0101010101010101ULL;
    constexpr quint64 HIGHS = 0x8080808080808080ULL;
    auto hasByte = [](quint64 word, unsigned char b) {
        const quint64 x = word ^ (ONES * b);
        return ((x - ONES) & ~x & HIGHS) != 0;
    };
    for (; p != end; ++p) {
        if (end - p >= 8 && (reinterpret_cast<quintptr>(p) & 7) == 0) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if ((word & HIGHS) == 0 && !hasByte(word, 0x0B) && !hasByte(word, 0x0C)) {
                p += 7;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0xC2 && c != 0x0B && c != 0x0C)
            continue;
        if (c == 0x0B || c == 0x0C)
            return false;
        const unsigned char c1 = p + 1 < end ? p[1] : 0;
        const unsigned char c2 = p + 2 < end ? p[2] : 0;
        if (c == 0xC2 && (c1 == 0x85 || c1 == 0xA0))
            return false;
        if (c == 0xE1 && c1 == 0x9A && c2 == 0x80)
            return false;
        if (c == 0xE2 && c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF))
            return false;
        if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F)
            return false;
        if (c == 0xE3 && c1 == 0x80 && c2 == 0x80)
            return false;
    }
    // A character reference may stand for such a space, or for a blank that only trimming would drop.
    // (Searched from their rare first characters: "<" is everywhere in XML.)
    const std::string_view text(utf8.constData(), size_t(utf8.size()));
    return text.find("![CDATA[") == std::string_view::npos && text.find("&#") == std::string_view::npos;
}
// A character reference to a surrogate ("&#xD800;") becomes bytes that are no UTF-8 in pugixml's values.
// They are decoded here the way every later reader decodes them, so that what is written back reads as
// what was read.
void decodeReferencedValues(pugi::xml_document &doc)
{
    struct Walker : pugi::xml_tree_walker
    {
        bool for_each(pugi::xml_node &node) override
        {
            if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) &&
                !QByteArrayView(node.value()).isValidUtf8())
                node.set_value(Xml::u8(Xml::qs(node.value())).c_str());
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                if (!QByteArrayView(a.value()).isValidUtf8())
                    a.set_value(Xml::u8(Xml::qs(a.value())).c_str());
            return true;
        }
    } walker;
    doc.traverse(walker);
}
} // namespace

XmlElement XmlElement::parse(const QByteArray &bytes, QString *error)
{
    // Bytes that are no UTF-8 are decoded here once, as every later reader (QString, the store) decodes
    // them, so a document and its stored copy have the same text and digest.
    const QByteArray utf8 = bytes.isValidUtf8() ? bytes : QString::fromUtf8(bytes).toUtf8();
    auto doc = std::make_shared<pugi::xml_document>();
    // Texts are trimmed while parsing when that is all the trimming there is to do; otherwise every text is
    // looked at after parsing.
    const bool trimWhileParsing = asciiTrimIsEnough(utf8);
    pugi::xml_parse_result r = doc->load_buffer(
        utf8.constData(), size_t(utf8.size()),
        trimWhileParsing ? pugi::parse_default | pugi::parse_trim_pcdata : pugi::parse_default,
        pugi::encoding_utf8);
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
    if (!trimWhileParsing) {
        // Only here can a character reference have left a value that is no UTF-8.
        decodeReferencedValues(*doc);
        Xml::normalizeWhitespace(root);
    }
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

QString qs(const char *s)
{
    if (!s)
        s = "";
    // QString::fromUtf8 drops a byte-order mark at the start of what it decodes; in a text or an attribute
    // the mark (U+FEFF) is a character like any other, and a text that starts with one must read back so.
    QString marks;
    while (qstrncmp(s, "\xEF\xBB\xBF", 3) == 0) {
        marks += QChar(0xFEFF);
        s += 3;
    }
    return marks.isEmpty() ? QString::fromUtf8(s) : marks + QString::fromUtf8(s);
}

namespace {
// Whether QString::trimmed() could change the text: it starts or ends with ASCII white space, or with a
// non-ASCII character (which may be a Unicode space). An empty text counts too, so it is dropped.
bool mayNeedTrim(const char *s)
{
    if (!s || !*s)
        return true;
    auto special = [](unsigned char c) { return c >= 0x80 || c == ' ' || (c >= '\t' && c <= '\r'); };
    const size_t len = std::strlen(s);
    return special(static_cast<unsigned char>(s[0])) || special(static_cast<unsigned char>(s[len - 1]));
}

// Collects pugixml's output straight into a QByteArray.
struct ByteWriter : pugi::xml_writer
{
    QByteArray bytes;
    void write(const void *data, size_t size) override
    {
        // Grown by doubling: appending to a QByteArray alone may grow it to the exact size each time.
        const qsizetype at = bytes.size();
        const qsizetype needed = at + qsizetype(size);
        if (bytes.capacity() < needed)
            bytes.reserve(qMax(needed, 2 * bytes.capacity()));
        bytes.resize(needed);
        std::memcpy(bytes.data() + at, data, size);
    }
};
} // namespace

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
        if (!mayNeedTrim(c.value()))
            return false;
        const QString t = qs(c.value());
        return !t.isEmpty() && t.size() != t.trimmed().size();
    });
    if (untrimmed) {
        n = trimmedCopy.append_copy(n);
        normalizeWhitespace(n);
    }
    ByteWriter out;
    n.print(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.bytes;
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
            // Most texts have nothing to trim; only those are converted and written back.
            if (mayNeedTrim(c.value())) {
                const QString t = qs(c.value()).trimmed();
                if (t.isEmpty())
                    c.parent().remove_child(c);
                else
                    c.set_value(u8(t).c_str());
            }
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

QString Xml::resText(pugi::xml_node element, const QString &lang)
{
    const std::string code = u8(lang);
    for (pugi::xml_node res : element.children("res"))
        if (code == res.attribute("lang").value())
            return text(res);
    return QString();
}
