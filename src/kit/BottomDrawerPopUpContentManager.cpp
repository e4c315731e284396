/*
 * Lends a content widget to a fresh BottomDrawer for each opening and returns it to its former
 * parent afterwards. open() remembers that parent, configures the drawer and hands over the
 * content; the drawer's closed() signal leads to drawerClosed(), which takes the content out
 * again. m_drawer doubles as the open flag, so it is cleared on each path that ends an opening.
 */
#include "kit/BottomDrawerPopUpContentManager.h"

#include "kit/PopUpManager.h"

#include <QPushButton>

namespace {
// One factory shared by all managers, built on first use so that it does not depend on the order
// of static initialization.
BottomDrawerPopUpContentManager::ButtonFactory &doneButtonFactory()
{
    static BottomDrawerPopUpContentManager::ButtonFactory factory;
    return factory;
}
} // namespace

BottomDrawerPopUpContentManager::BottomDrawerPopUpContentManager(QObject *parent)
    : PopUpContentManager(parent)
{
}

BottomDrawerPopUpContentManager::~BottomDrawerPopUpContentManager()
{
    // Gone while open: the content still goes back to its owner, the drawer goes away.
    if (m_drawer) {
        // Disconnected first so that no signal reaches a manager being destroyed. The content is
        // taken out before the drawer is disposed of, or it would be deleted along with it as a
        // child.
        disconnect(m_drawer, nullptr, this, nullptr);
        QWidget *content = m_drawer->takeContent();
        if (content && m_contentParent)
            content->setParent(m_contentParent);
        PopUpManager::removePopUp(m_drawer, true);
    }
}

void BottomDrawerPopUpContentManager::setButtonFactory(ButtonFactory factory)
{
    // Affects buttons made from now on; an empty function brings back the plain fallback button.
    doneButtonFactory() = std::move(factory);
}
BottomDrawerPopUpContentManager::ButtonFactory BottomDrawerPopUpContentManager::buttonFactory()
{
    return doneButtonFactory();
}

void BottomDrawerPopUpContentManager::setFillStageHeight(bool fill)
{
    if (fill == m_fillStageHeight)
        return;
    m_fillStageHeight = fill;
}

QAbstractButton *BottomDrawerPopUpContentManager::createDoneButton()
{
    // A factory that returns null also ends up with the fallback.
    if (doneButtonFactory())
        if (QAbstractButton *b = doneButtonFactory()(m_doneLabel, m_doneStyleName))
            return b;
    // Fallback until the application supplies its own button.
    auto *b = new QPushButton(m_doneLabel);
    b->setFlat(true);
    return b;
}

BottomDrawer *BottomDrawerPopUpContentManager::createDrawer()
{
    // The settings are copied once, so changes to the manager reach the next drawer, not one
    // already open.
    auto *d = new BottomDrawer();
    if (!m_panelStyleName.isEmpty())
        d->addStyleName(m_panelStyleName);
    d->setPlacement(BottomDrawer::Placement::Bottom);
    d->setFillStageHeight(m_fillStageHeight);
    d->setTopInset(m_topInset);
    d->setBottomInset(m_bottomInset);
    d->setDuration(m_duration);
    d->setEasing(m_easing);
    d->setCloseOnTouchOutside(m_closeOnTouchOutside);
    return d;
}

void BottomDrawerPopUpContentManager::open(QWidget *content, QWidget *source)
{
    if (m_drawer) {
        qWarning("%s", qPrintable(ALREADY_OPEN_ERROR));
        return;
    }
    if (!content)
        return;
    m_content = content;
    // Read before setContent(), which puts the content into the drawer.
    m_contentParent = content->parentWidget();
    m_source = source;
    BottomDrawer *d = createDrawer();
    m_drawer = d;
    d->setTitle(m_title);
    d->setDoneButton(createDoneButton());
    d->setContent(content);
    d->setDisposeOnClose(true);
    connect(d, &BottomDrawer::closed, this, &BottomDrawerPopUpContentManager::drawerClosed);
    d->open();
    // The drawer has already scheduled its own deletion because disposeOnClose is on, so the
    // content must leave it here. Neither opened() nor closed() is emitted for this attempt.
    if (d->state() == BottomDrawer::State::Closed) {
        // No stage to open on: the content goes straight back.
        disconnect(d, nullptr, this, nullptr);
        m_drawer = nullptr;
        QWidget *back = d->takeContent();
        if (back && m_contentParent)
            back->setParent(m_contentParent);
        m_content = nullptr;
        m_source = nullptr;
        return;
    }
    emit opened();
}

void BottomDrawerPopUpContentManager::close()
{
    if (m_drawer)
        m_drawer->close();
}

void BottomDrawerPopUpContentManager::drawerClosed()
{
    BottomDrawer *d = m_drawer;
    // Cleared early so that isOpen() is already false for whatever the steps below set off.
    m_drawer = nullptr;
    if (d) {
        QWidget *content = d->takeContent();
        // A former parent destroyed in the meantime reads as null, and the content is then not
        // reparented here.
        if (content && m_contentParent)
            content->setParent(m_contentParent);
    }
    // All references are dropped before closed() is emitted, so a handler can call open() with new
    // content straight away.
    m_content = nullptr;
    m_source = nullptr;
    emit closed();
}
