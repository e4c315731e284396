#pragma once

#include "controller/DBSearchLogic.h"
#include "events/DatabaseEvent.h"
#include "events/DatabaseRemoteEvent.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Screen.h"
#include "utils/StopWatch.h"
#include "utils/XmlUtil.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class DBSearchField;
class FocusController;
class KitLayout;
class List;

// What the tablet search screen and the phone start screen share: the criterion inputs of the field's
// search definition, the cascade of dependent dropdowns, starting a search, and the decisions on answers.
// Subclasses only lay these out and show the outcome. The screen listens to the database service from its
// build until it is disposed; an answer that comes later reaches nobody.
class DBSearchBase : public Screen
{
    Q_OBJECT
public:
    explicit DBSearchBase(QWidget *parent = nullptr);
    ~DBSearchBase() override;

    void setScreenProperties(const QVariantMap &properties) override;
    void dispose() override;

    // The "dbsearch" field element of the open lead and its search definition.
    XmlElement data;
    pugi::xml_node db() const { return data.node().child("db"); }
    QList<DBSearchField *> searchFields;

    // The search button's action.
    void startSearch();
    Button *searchButton() const { return m_searchButton; }
    Label *debugLine() const { return m_debugLine; }

    // Shared parts of the screens.
    static Button *headerButton(const QString &labelKey, const QString &style, const char *icon,
                                bool iconRight, bool iconOnly, QWidget *parent);
    // The result list as both devices set it up: style, renderer by column count, cells, paddings.
    static void setUpResultList(List *list, pugi::xml_node db);
    // Writes `row` into the open lead's fields; false (nothing done) without a row.
    static bool applyRow(const XmlElement &data, const QVariant &row);
    static void showEditor();
    // The field's name in the current language.
    static QString title(const XmlElement &data);

protected:
    // Builds the inputs into `layout` (children of `group`), then the search button and, in debug mode, the
    // debug line into `buttonLayout` (children of `buttonParent`).
    void buildCriteria(QWidget *group, KitLayout *layout, QWidget *buttonParent, KitLayout *buttonLayout);
    void listenToDatabase();
    void stopListening();

    virtual void showLoading() = 0;
    virtual void showOutcome(const DBSearchLogic::Outcome &outcome) = 0;

    std::unique_ptr<FocusController> m_fc;

private:
    void databaseEvent(const DatabaseEvent &event);
    void remoteEvent(const DatabaseRemoteEvent &event);
    void answered();
    void dropdownChanged(int index, int pass);

    DBSearchLogic::Cascade m_cascade;
    std::unique_ptr<StopWatch> m_stopWatch;
    QPointer<Button> m_searchButton;
    QPointer<Label> m_debugLine;
    bool m_listening = false;
};
