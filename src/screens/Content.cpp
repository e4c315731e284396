#include "screens/Content.h"

#include "Model.h"
#include "kit/ScreenNavigator.h"
#include "screens/ContentFolderView.h"

Content::Content(QWidget *parent) : Screen(parent)
{
    setAccessibleName(QStringLiteral("Content"));
}

Content::~Content() = default;

void Content::setScreenProperties(const QVariantMap &properties)
{
    if (properties.contains(QStringLiteral("data")))
        m_data = properties.value(QStringLiteral("data")).value<XmlElement>();
}

void Content::initialize()
{
    const Model &m = Model::getInstance();
    m_nav = new ScreenNavigator(this);
    m_nav->setTransitionDuration(m_duration);

    const QString title = Xml::resText(m_data.node().child("name"), m.lang);
    const QVariantMap properties{{QStringLiteral("data"), QVariant::fromValue(m.content)},
                                 {QStringLiteral("title"), title},
                                 {QStringLiteral("level"), 0},
                                 {QStringLiteral("textAlign"), Xml::childText(m_data.node(), "textAlign")}};
    m_nav->addScreen<ContentFolderView>(ContentFolderView::FOLDER_VIEW_ID, properties);
    // The top level stands at once; a deeper level slides in from the right and going back slides it out
    // again (each move sets its direction).
    m_nav->setTransition(ScreenNavigator::Transition::None);
    m_nav->show(ContentFolderView::FOLDER_VIEW_ID);
    m_nav->setTransition(ScreenNavigator::Transition::SlideLeft);
}
