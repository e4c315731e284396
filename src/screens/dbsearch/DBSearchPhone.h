#pragma once

#include "kit/Screen.h"
#include "utils/XmlUtil.h"

class ScreenNavigator;

// The search on phones: a navigator of its own with the start (criteria), list and detail screens, which
// slide in going forward and back going back.
class DBSearchPhone : public Screen
{
    Q_OBJECT
public:
    static inline const QString START = QStringLiteral("start");
    static inline const QString LIST = QStringLiteral("list");
    static inline const QString DETAIL = QStringLiteral("detail");

    explicit DBSearchPhone(QWidget *parent = nullptr);
    ~DBSearchPhone() override;

    QString styleLookupKey() const override { return QStringLiteral("DBSearchPhone"); }
    void setScreenProperties(const QVariantMap &properties) override;

    XmlElement data;
    ScreenNavigator *navigator() const { return m_nav; }

    // Moves within the search: forward pushes the screen in, back pops back to it.
    static void showForward(ScreenNavigator *nav, const QString &id);
    static void showBack(ScreenNavigator *nav, const QString &id);

protected:
    void initialize() override;

private:
    ScreenNavigator *m_nav = nullptr;
};
