#pragma once

#include "utils/XmlUtil.h"
#include "vo/DBSearchObject.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// What the search screens decide, without a widget: which criteria a search sends, what an answer shows,
// which dropdowns a change reloads, how a stored choice is restored, and how a result row goes into the lead.
//
// A result row is a QVariant holding either a QVariantMap (a local row, keyed by result column) or an
// XmlElement (an `item` of a remote answer, one child per column).
class DBSearchLogic
{
public:
    // How the results pane follows an answer.
    struct Outcome
    {
        enum class Kind
        {
            List,
            Message
        };
        Kind kind = Kind::Message;
        // The text for Kind::Message (plain text, also when it comes from the server).
        QString message;
        // Kind::List: the rows to show.
        QVariantList rows;
        // Kind::Message: the list loses its rows.
        bool clearList = false;
    };

    // The criteria of the inputs' current values, in order; inputs with an empty value add none.
    static QList<DBSearchObject> criteria(const QList<DBSearchObject> &inputs);
    // The answer of a local search (no rows: nullopt) for a definition allowing `maxResults` rows.
    static Outcome localAnswer(const std::optional<QList<QVariantMap>> &rows, qint64 maxResults);
    // The answer of a remote search (a null document when the server sent none).
    static Outcome remoteAnswer(const XmlElement &answer);
    // A remote request that failed.
    static Outcome remoteFailure();
    static Outcome noCriteria();

    // The value a row holds for `col`: nullopt when a local row lacks it or holds NULL; a remote row's
    // missing child gives "".
    static std::optional<QString> rowValue(const QVariant &row, const QString &col);

    // The index a dropdown restores from its `lastValue` among `rowCount` rows (the please-choose row is 0):
    // an absent, empty, "-1", non-numeric or out-of-range value gives 0.
    static int restoreIndex(const QString &lastValue, int rowCount);

    // Writes the row into the fields of `lead` named by the definition's matching rules (in memory only).
    // Returns the number of fields written. A value that the target's type cannot take leaves it unchanged
    // (logged).
    static int apply(pugi::xml_node db, const QVariant &row, pugi::xml_node lead, const QString &lang);

    // The reloads that dropdown changes start. Every dropdown input of a screen is described by its
    // lang_lookup_table and child_table; a change starts a pass (or continues the pass of the reload that
    // caused it) and reloads each dependant at most once per pass, so a cascade whose child_table leads
    // back ends after one pass.
    class Cascade
    {
    public:
        struct Input
        {
            QString lookupTable;
            QString childTable;
            bool isDropdown = false;
        };
        struct Reload
        {
            int index = -1;
            int pass = 0;
        };
        explicit Cascade(QList<Input> inputs = {}) : m_inputs(std::move(inputs)) {}
        // Dropdown `index` changed; `pass` is the pass of the reload whose answer changed it (0 for a
        // change by the user or by a restore). Returns the dropdowns to reload, each with its pass.
        QList<Reload> changed(int index, int pass);

    private:
        QList<Input> m_inputs;
        QHash<int, QSet<int>> m_visited;
        int m_lastPass = 0;
    };
};
