#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Per control class: an optional default styling and a table of style names with their stylings.
// A control is styled by the stylings of those of its names that are registered, in the order of its
// names; only when none of them is registered does the class default run. Names compare exactly.
class StyleRegistry
{
public:
    using Styler = std::function<void(QWidget *)>;

    struct Entry
    {
        Styler defaultStyler;
        QList<QPair<QString, Styler>> named;
        const Styler *find(const QString &name) const;
    };

    void setDefault(const QString &classKey, Styler fn);
    // Registering a name again replaces the earlier styling of that name.
    void add(const QString &classKey, const QString &styleName, Styler fn);
    bool hasName(const QString &classKey, const QString &styleName) const;
    bool hasDefault(const QString &classKey) const;
    const Entry *entry(const QString &classKey) const;
    void clear() { m_entries.clear(); }

    // Runs the styling for a control of `classKey` carrying `names`. Returns true when something ran.
    bool style(QWidget *control, const QString &classKey, const QStringList &names) const;

    // The registry the kit styles with; set by the active theme. May be null (controls keep their look).
    static StyleRegistry *current();
    static void setCurrent(StyleRegistry *registry);

private:
    QHash<QString, Entry> m_entries;
};
