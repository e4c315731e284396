#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <string>

// An XML element that keeps its document alive. Lead documents, templates, the layout and the other
// configuration parts are handed around as these; copying one shares the same document (like a reference).
class XmlElement
{
public:
    XmlElement() = default;
    XmlElement(std::shared_ptr<pugi::xml_document> doc, pugi::xml_node node)
        : m_doc(std::move(doc)), m_node(node)
    {
    }

    // A new document whose root element is a deep copy of `source` (null source gives a null element).
    static XmlElement deepCopy(pugi::xml_node source);
    // Parses UTF-8 text (a sequence that is no UTF-8 reads as U+FFFD, as QString::fromUtf8 reads it); trims
    // the ends of every text and drops texts of white space alone.
    // Returns a null element when the text is not well-formed, holds no element or nests elements deeper
    // than Xml::MAX_DEPTH levels.
    static XmlElement parse(const QByteArray &utf8, QString *error = nullptr);
    static XmlElement parse(const QString &text, QString *error = nullptr)
    {
        return parse(text.toUtf8(), error);
    }
    // A fresh document with one empty root element of that name.
    static XmlElement create(const QString &rootName);

    bool isNull() const { return !m_node; }
    explicit operator bool() const { return bool(m_node); }
    pugi::xml_node node() const { return m_node; }
    pugi::xml_node operator->() const { return m_node; }
    const std::shared_ptr<pugi::xml_document> &document() const { return m_doc; }
    // An element of the same document (keeps the document alive).
    XmlElement sub(pugi::xml_node n) const { return XmlElement(m_doc, n); }
    // "An empty document": no element at all (every reader treats it as no document).
    bool isEmpty() const { return !m_node || !m_node.first_child(); }

    bool operator==(const XmlElement &o) const { return m_node == o.m_node; }

    // Text form: UTF-8, no declaration, no byte-order mark, one element per line, two blanks per level.
    QString toString() const;
    QByteArray toUtf8() const;

private:
    std::shared_ptr<pugi::xml_document> m_doc;
    pugi::xml_node m_node;
};

Q_DECLARE_METATYPE(XmlElement)

namespace Xml {
// The deepest nesting of elements a document may have (the root is level 1). No template, layout,
// localisation or catalogue comes near it; anything deeper is refused, since its text form alone (two
// blanks per level on every line) would grow with the square of the depth.
constexpr int MAX_DEPTH = 128;

// The one place where UTF-8 `char *` of pugixml becomes QString and back.
QString qs(const char *s);
inline std::string u8(const QString &s)
{
    return s.toStdString();
}

// Text content of an element (its first PCDATA/CDATA child); "" for a null node.
QString text(pugi::xml_node n);
// Text of the first child element of that name; "" when absent.
QString childText(pugi::xml_node n, const char *name);
QString attr(pugi::xml_node n, const char *name);
// The write convention: the first child `name` gets `value` as its only content (attributes stay), further
// children of that name are removed; when absent the child is appended as the last child. Returns the child.
pugi::xml_node setChildText(pugi::xml_node parent, const char *name, const QString &value);
// Replaces the whole content of `n` by one text node.
void setText(pugi::xml_node n, const QString &value);
// Text form of any node, as XmlElement::toString.
QString toString(pugi::xml_node n);
QByteArray toUtf8(pugi::xml_node n);
// True when elements below `n` (counted as level 1) reach a level deeper than `limit`.
bool nestsDeeperThan(pugi::xml_node n, int limit);
// Trims the ends of every text and drops texts of white space alone, in place.
void normalizeWhitespace(pugi::xml_node n);
// First descendant element (depth first, document order) with that name whose child `childName` has text
// `value`.
pugi::xml_node findDescendant(pugi::xml_node root, const char *name, const char *childName,
                              const QString &value);
// The text of a multilingual name in language `lang`: the `value` attribute of the `name/lang` child whose
// `lang` attribute is `lang`; "" without a match (there is no fallback language).
QString nameText(pugi::xml_node element, const QString &lang);
// The text of a multilingual element whose `res` children hold one text each: the content of the `res` child
// whose `lang` attribute is `lang`; "" without a match.
QString resText(pugi::xml_node element, const QString &lang);
// Every element named `name` below `root` (not `root` itself), at any depth, in document order. Walks without
// recursion, so no nesting depth can exhaust the stack.
QList<pugi::xml_node> descendants(pugi::xml_node root, const char *name);
} // namespace Xml
