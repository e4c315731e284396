#pragma once

#include "kit/Screen.h"
#include "utils/XmlUtil.h"

class ScreenNavigator;

// The content tab ("content" on tablets, "more" on phones): the cached content tree browsed level by level
// on a navigator of its own, each level a ContentFolderView. `data` is the layout page of type "more"
// (title of the top level, text alignment of the tiles).
class Content : public Screen
{
    Q_OBJECT
public:
    explicit Content(QWidget *parent = nullptr);
    ~Content() override;

    QString styleLookupKey() const override { return QStringLiteral("Content"); }

    void setScreenProperties(const QVariantMap &properties) override;
    XmlElement data() const { return m_data; }
    void setData(const XmlElement &page) { m_data = page; }

    // The navigator the levels are shown on.
    ScreenNavigator *contentNavigator() const { return m_nav; }
    // Length of the slide between levels in seconds (set before the screen is built; 0: no slide).
    void setTransitionDuration(double seconds) { m_duration = seconds; }

protected:
    void initialize() override;

private:
    XmlElement m_data;
    ScreenNavigator *m_nav = nullptr;
    double m_duration = 0.25;
};
