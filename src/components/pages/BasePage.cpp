/*
 * Sets up a scroll page whose content group is filled later, with a spinner in its centre
 * meanwhile. initialize() and disposeForm() show the spinner, createForm() hides it and sets
 * `active`, so an override has to call the base version as well.
 */
#include "components/pages/BasePage.h"

#include "components/LoadingAnimation.h"
#include "kit/LayoutGroup.h"
#include "kit/VerticalLayout.h"

#include <QResizeEvent>

BasePage::BasePage(QWidget *parent) : ScrollContainer(parent)
{
    m_group = new LayoutGroup();
    m_layout = new VerticalLayout(m_group);
    setContent(m_group);
    m_loader = new LoadingAnimation(this);
}

void BasePage::initialize()
{
    ScrollContainer::initialize();
    globalY = mapTo(window(), QPoint(0, 0)).y() + y();
    showLoader();
}

void BasePage::showLoader()
{
    m_loader->show();
    m_loader->raise();
    placeLoader();
}

void BasePage::hideLoader()
{
    m_loader->hide();
}

void BasePage::placeLoader()
{
    m_loader->setOrigin(QPointF(width() / 2.0, height() / 2.0));
}

void BasePage::createForm()
{
    hideLoader();
    active = true;
}

void BasePage::disposeForm()
{
    showLoader();
    active = false;
}

void BasePage::resizeEvent(QResizeEvent *event)
{
    ScrollContainer::resizeEvent(event);
    // Strictly greater: 2048 wide and 1000 high is not high-resolution, 2049 wide is.
    highRes = width() > HIGH_RES_LIMIT || height() > HIGH_RES_LIMIT;
    placeLoader();
}
