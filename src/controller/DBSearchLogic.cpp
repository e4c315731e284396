/*
 * Turns search input, answers and stored choices into plain results that a screen can show. Local
 * and remote answers both end as an Outcome, which is either rows or a message with the decision
 * whether the old list is cleared. A chosen row is read through rowValue, which hides whether it
 * came from a map or from XML, and apply writes it into the lead. Cascade is the one part with
 * state: it remembers per pass which dropdowns were already reloaded.
 */
#include "controller/DBSearchLogic.h"

#include "Model.h"
#include "utils/DateUtil.h"
#include "utils/Logger.h"

namespace {

QString localized(const char *key)
{
    return Model::getInstance().text(QString::fromLatin1(key));
}

DBSearchLogic::Outcome message(const QString &text, bool clearList)
{
    DBSearchLogic::Outcome o;
    o.kind = DBSearchLogic::Outcome::Kind::Message;
    o.message = text;
    o.clearList = clearList;
    return o;
}

// Whether a field of `type` can hold `value`; the types with a fixed value format are checked.
bool fits(const QString &type, const QString &value)
{
    if (type == QLatin1String("DateCallout"))
        return DateUtil::parseW3CDTF(value).isValid();
    // The comparison is exact, so "TRUE" or "1" does not fit.
    if (type == QLatin1String("ToggleSwitch"))
        return value == QLatin1String("true") || value == QLatin1String("false");
    // Types without a fixed format take any text.
    return true;
}

} // namespace

QList<DBSearchObject> DBSearchLogic::criteria(const QList<DBSearchObject> &inputs)
{
    QList<DBSearchObject> out;
    for (const DBSearchObject &input : inputs) {
        // Only emptiness is tested: a single space still counts as a criterion.
        if (!input.searchString.isEmpty())
            out.append(input);
    }
    return out;
}

DBSearchLogic::Outcome DBSearchLogic::noCriteria()
{
    return message(localized("dbSearchNoCriteria"), false);
}

DBSearchLogic::Outcome DBSearchLogic::localAnswer(const std::optional<QList<QVariantMap>> &rows,
                                                  qint64 maxResults)
{
    if (!rows || rows->isEmpty())
        return message(localized("dbSearchNoResults"), true);
    // The limit itself is allowed: with maxResults 50, 50 rows are listed and 51 give the message.
    // The rows already on display stay in that case.
    if (rows->size() > maxResults)
        return message(localized("dbSearchMaxResults"), false);
    Outcome o;
    o.kind = Outcome::Kind::List;
    for (const QVariantMap &row : *rows)
        o.rows.append(row);
    return o;
}

DBSearchLogic::Outcome DBSearchLogic::remoteAnswer(const XmlElement &answer)
{
    if (answer.isNull())
        return message(localized("dbSearchNoResults"), true);
    const pugi::xml_node root = answer.node();
    // One item is enough for a list; a code next to it is not read.
    if (root.child("item")) {
        Outcome o;
        o.kind = Outcome::Kind::List;
        for (pugi::xml_node item : root.children("item"))
            o.rows.append(QVariant::fromValue(answer.sub(item)));
        return o;
    }
    const pugi::xml_node code = root.child("code");
    // Neither item nor code counts as a search without results.
    if (!code)
        return message(localized("dbSearchNoResults"), true);
    const QString codeText = Xml::text(code);
    // Unlike the local limit, this one clears the list.
    if (codeText == QLatin1String("1001"))
        return message(localized("dbSearchMaxResults"), true);
    return message(
        QStringLiteral("Server Error: ") + codeText + QLatin1Char(' ') + Xml::childText(root, "msg"), true);
}

DBSearchLogic::Outcome DBSearchLogic::remoteFailure()
{
    return message(localized("connectionError"), false);
}

std::optional<QString> DBSearchLogic::rowValue(const QVariant &row, const QString &col)
{
    // canConvert alone would also accept a type that merely converts, so the exact type is
    // compared too.
    if (row.canConvert<XmlElement>() && row.typeId() == QMetaType::fromType<XmlElement>().id()) {
        // A missing child is an empty text, not a missing value.
        const QString v = Xml::childText(row.value<XmlElement>().node(), col.toUtf8().constData());
        return v.isNull() ? QStringLiteral("") : v;
    }
    const QVariantMap map = row.toMap();
    const auto it = map.constFind(col);
    if (it == map.cend() || it->isNull())
        return std::nullopt;
    return it->toString();
}

int DBSearchLogic::restoreIndex(const QString &lastValue, int rowCount)
{
    bool ok = false;
    // With rowCount 5, " 3 " gives 3, while "5", "-1" and "x" give 0.
    const int index = lastValue.trimmed().toInt(&ok);
    return ok && index > 0 && index < rowCount ? index : 0;
}

int DBSearchLogic::apply(pugi::xml_node db, const QVariant &row, pugi::xml_node lead, const QString &lang)
{
    int written = 0;
    if (!row.isValid() || !lead)
        return 0;
    // Rules run in document order, so a later rule for the same field overwrites an earlier one.
    for (pugi::xml_node match : db.child("matching").children("match")) {
        const QString fieldId = Xml::childText(match, "field_id");
        pugi::xml_node target = Xml::findDescendant(lead, "field", "id", fieldId);
        if (!target)
            continue;
        const std::optional<QString> value = rowValue(row, Xml::childText(match, "col_name"));
        // A missing or empty value skips the rule; it does not blank an answer already in the
        // lead.
        if (!value || value->isEmpty())
            continue;
        const QString type = Xml::childText(target, "type");
        if (type == QLatin1String("Dropdown")) {
            // A dropdown stores a position, not the text. With options Red and Blue and the value
            // "Blue", chosen becomes 1, "value" and "selectedOptionIndex" get "1", and
            // "selectedOptionID" gets Blue's id. If two options share the name, the last one wins.
            int chosen = -1;
            QString optionId;
            int i = 0;
            for (pugi::xml_node option : target.child("options").children("option")) {
                // The option's one name in the current language.
                for (pugi::xml_node name : Xml::descendants(option, "lang")) {
                    if (Xml::attr(name, "lang") == lang) {
                        if (Xml::attr(name, "value") == *value) {
                            chosen = i;
                            optionId = Xml::childText(option, "id");
                        }
                        break;
                    }
                }
                // Counts options without a matching name too, so the index stays the position in
                // the full list.
                ++i;
            }
            if (chosen < 0)
                continue;
            Xml::setChildText(target, "value", QString::number(chosen));
            Xml::setChildText(target, "selectedOptionIndex", QString::number(chosen));
            Xml::setChildText(target, "selectedOptionID", optionId);
            ++written;
            continue;
        }
        if (!fits(type, *value)) {
            Logger::getInstance().log(QStringLiteral("DBSearch: the value for field ") + fieldId +
                                      QStringLiteral(" does not fit its type ") + type +
                                      QStringLiteral("; the field keeps its answer"));
            continue;
        }
        Xml::setChildText(target, "value", *value);
        ++written;
    }
    return written;
}

QList<DBSearchLogic::Cascade::Reload> DBSearchLogic::Cascade::changed(int index, int pass)
{
    QList<Reload> out;
    if (index < 0 || index >= m_inputs.size())
        return out;
    const QString child = m_inputs.at(index).childTable;
    if (child.isEmpty())
        return out;
    // Pass 0 or an unknown number opens a new pass; a known number continues it with the inputs it
    // has already visited.
    if (pass <= 0 || !m_visited.contains(pass)) {
        pass = ++m_lastPass;
        m_visited.insert(pass, {});
    }
    QSet<int> &visited = m_visited[pass];
    // The changed dropdown counts as visited. If A feeds B and B feeds A, a change of A reloads B
    // in pass 1, and B's answer then finds A visited and returns nothing.
    visited.insert(index);
    for (int i = 0; i < m_inputs.size(); ++i) {
        const Input &input = m_inputs.at(i);
        if (!input.isDropdown || input.lookupTable != child || visited.contains(i))
            continue;
        visited.insert(i);
        out.append({i, pass});
    }
    return out;
}
