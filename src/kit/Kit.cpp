#include "kit/Kit.h"

#include "kit/KitClock.h"

void StyleTarget::setStyleNames(const QStringList &names)
{
    if (names == m_styleNames)
        return;
    m_styleNames = names;
    if (m_initialized)
        restyle();
}

void StyleTarget::addStyleName(const QString &name)
{
    if (m_styleNames.contains(name))
        return;
    m_styleNames.append(name);
    if (m_initialized)
        restyle();
}

void StyleTarget::removeStyleName(const QString &name)
{
    if (m_styleNames.removeAll(name) && m_initialized)
        restyle();
}

void StyleTarget::ensureInitialized()
{
    if (m_initialized || m_initializing)
        return;
    m_initializing = true;
    initialize();
    m_initialized = true;
    m_initializing = false;
    restyle();
}

void StyleTarget::restyle()
{
    if (StyleRegistry *reg = StyleRegistry::current())
        reg->style(styleWidget(), styleLookupKey(), m_styleNames);
    styleChanged();
    if (QWidget *w = styleWidget()) {
        w->updateGeometry();
        w->update();
    }
}

namespace Kit {

namespace {
double g_scale = 1.0;
}
double scale() { return g_scale; }
void setScale(double s) { g_scale = s > 0 ? s : 1.0; }

qreal alpha(const QWidget *w)
{
    const QVariant v = w->property("kitAlpha");
    return v.isValid() ? v.toReal() : 1.0;
}

void setAlpha(QWidget *w, qreal a)
{
    w->setProperty("kitAlpha", qBound(0.0, a, 1.0));
    w->update();
    // Children paint with the product of their ancestors' alpha.
    for (QWidget *c : w->findChildren<QWidget *>())
        c->update();
}

qreal effectiveAlpha(const QWidget *w)
{
    qreal a = 1.0;
    for (const QWidget *p = w; p; p = p->parentWidget())
        a *= alpha(p);
    return a;
}

void setPaused(bool paused)
{
    KitClock::getInstance().setPaused(paused);
}

bool isPaused()
{
    return KitClock::getInstance().isPaused();
}

bool watchParent(QWidget *w, QPointer<QWidget> &watched)
{
    if (watched == w->parentWidget())
        return false;
    if (watched)
        watched->removeEventFilter(w);
    watched = w->parentWidget();
    if (watched)
        watched->installEventFilter(w);
    return true;
}

} // namespace Kit
