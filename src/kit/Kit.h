#pragma once

#include "kit/StyleRegistry.h"

#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// What every kit control has, whatever Qt class it is built on: an ordered list of style names, an
// initialisation that runs once (children are built there, then the theme styles the control), and
// restyling when the names change after that. Creators set names after construction, so styling never
// runs from a constructor.
class StyleTarget
{
public:
    virtual ~StyleTarget() = default;

    const QStringList &styleNames() const { return m_styleNames; }
    // Replaces the list by one name.
    void setStyleName(const QString &name) { setStyleNames(QStringList{name}); }
    void setStyleNames(const QStringList &names);
    void addStyleName(const QString &name);
    void removeStyleName(const QString &name);
    bool hasStyleName(const QString &name) const { return m_styleNames.contains(name); }

    // The registry entry this control is styled by. Kit classes return their own class key; an
    // application class with a class-wide style lookup of its own overrides it.
    virtual QString styleLookupKey() const = 0;

    bool isInitialized() const { return m_initialized; }
    // Runs initialize() and the styling once; later calls do nothing. The kit calls it on the control's
    // first polish (before it is first shown or laid out); tests may call it directly.
    void ensureInitialized();
    // Runs the styling again (also called when the names change after initialisation).
    void restyle();

protected:
    // Build children here. Runs once, before the first styling.
    virtual void initialize() {}
    // Called after each styling run; update the look from the styled properties.
    virtual void styleChanged() {}
    virtual QWidget *styleWidget() = 0;

private:
    QStringList m_styleNames;
    bool m_initialized = false;
    bool m_initializing = false;
};

// Mixes StyleTarget into a Qt widget class. Subclasses declare Q_OBJECT themselves.
template<class Base>
class KitBase : public Base, public StyleTarget
{
public:
    using Base::Base;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Polish)
            ensureInitialized();
        return Base::event(e);
    }
    QWidget *styleWidget() override { return this; }
};

namespace Kit {
// The display scale the kit's own fallback looks use (design units times scale); the theme sets it.
double scale();
void setScale(double s);
// The product of the alpha values of the widget and all its ancestors (kit controls keep theirs in the
// dynamic property "kitAlpha"); own-painted controls paint with it, so fading a group fades its children.
qreal effectiveAlpha(const QWidget *w);
qreal alpha(const QWidget *w);
void setAlpha(QWidget *w, qreal alpha);
// Stops and resumes the kit's time (KitClock): tweens, fades, delayed calls and spinners stand still while
// paused and go on from where they stood.
void setPaused(bool paused);
bool isPaused();
// Moves `w`'s event filter from the widget in `watched` to `w`'s parent widget and keeps that in `watched`,
// so `w` follows its parent's resizes wherever it is put. False when that parent is watched already.
bool watchParent(QWidget *w, QPointer<QWidget> &watched);
} // namespace Kit
