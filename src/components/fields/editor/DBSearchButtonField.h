#pragma once

#include "components/fields/editor/FormField.h"
#include "kit/ScreenNavigator.h"

class Button;

// "dbsearch": a button that opens the search screen of this field (its `db` element is the search
// definition). The button works only once the local database is ready and the definition is there; a
// disabled button shows at half opacity.
//
// The search screens live above this layer: the shell hands their factories in (setScreenFactories) before
// the first lookup field is tapped.
class DBSearchButtonField : public FormField
{
    Q_OBJECT
public:
    static inline const QString SCREEN_ID = QStringLiteral("dbSearch");

    using FormField::FormField;

    static void setScreenFactories(ScreenNavigator::Factory tablet, ScreenNavigator::Factory phone);

    Button *btn = nullptr;
    bool isActive() const;
    // What a tap does (also for tests): registers or updates "dbSearch" and shows it.
    void openSearch();

protected:
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;
};
