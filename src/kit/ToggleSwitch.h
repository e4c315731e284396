#pragma once

#include "kit/Kit.h"
#include "kit/TextFormat.h"

#include <QAbstractButton>
#include <QPointer>

class Button;
class Label;
class QVariantAnimation;

// An on/off switch: a thumb that slides between the ends, an on track from the start to the thumb's centre
// and an off track from there to the end. Thumb and tracks are Buttons carrying the kit's fixed part style
// names below (style them with registry.add("Button", ToggleSwitch::THUMB_STYLE_NAME, ...)); they take no
// touches themselves: a tap anywhere on the switch toggles it. The on and off texts sit beside the thumb,
// vertically centred. `changed` fires on every change, by tap or by code; the thumb slides over
// toggleDuration() seconds (0: it jumps).
class ToggleSwitch : public KitBase<QAbstractButton>
{
    Q_OBJECT
public:
    static inline const QString THUMB_STYLE_NAME = QStringLiteral("kit-toggle-switch-thumb");
    static inline const QString ON_TRACK_STYLE_NAME = QStringLiteral("kit-toggle-switch-on-track");
    static inline const QString OFF_TRACK_STYLE_NAME = QStringLiteral("kit-toggle-switch-off-track");

    explicit ToggleSwitch(QWidget *parent = nullptr);
    ~ToggleSwitch() override;

    QString styleLookupKey() const override { return QStringLiteral("ToggleSwitch"); }

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }

    // The parts (created on first use).
    Button *thumb() const;
    Button *onTrack() const;
    Button *offTrack() const;

    QString onText() const { return m_onText; }
    void setOnText(const QString &text);
    QString offText() const { return m_offText; }
    void setOffText(const QString &text);
    bool showLabels() const { return m_showLabels; }
    void setShowLabels(bool on);
    void setOnTextFormat(const TextFormat &format);
    void setOffTextFormat(const TextFormat &format);
    void setDisabledTextFormat(const TextFormat &format);
    // Opacity of the on and off texts while the switch is disabled (1 unless set).
    qreal disabledLabelAlpha() const { return m_disabledLabelAlpha; }
    void setDisabledLabelAlpha(qreal alpha);

    // Inset of the thumb's travel from the left and right ends.
    void setPaddings(qreal left, qreal right);
    qreal paddingLeft() const { return m_padLeft; }
    qreal paddingRight() const { return m_padRight; }

    double toggleDuration() const { return m_duration; }
    void setToggleDuration(double seconds) { m_duration = seconds; }
    // Where the thumb is: 0 at the off end, 1 at the on end (in between while it slides).
    qreal thumbProgress() const { return m_progress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void changed(bool selected);

protected:
    void initialize() override;
    void styleChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *e) override;

private:
    void ensureParts() const;
    void layoutParts();
    void moveThumb(bool animate);
    void applyFallbackLook();
    void applyLabelAlpha();
    static QSize partSize(const QWidget *part);

    mutable Button *m_thumb = nullptr;
    mutable Button *m_onTrack = nullptr;
    mutable Button *m_offTrack = nullptr;
    mutable Label *m_onLabel = nullptr;
    mutable Label *m_offLabel = nullptr;
    QString m_onText = QStringLiteral("ON");
    QString m_offText = QStringLiteral("OFF");
    bool m_showLabels = true;
    qreal m_disabledLabelAlpha = 1.0;
    qreal m_padLeft = 0, m_padRight = 0;
    double m_duration = 0.15;
    qreal m_progress = 0;
    QPointer<QVariantAnimation> m_anim;
};
