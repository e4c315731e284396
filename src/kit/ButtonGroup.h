#pragma once

#include "kit/Kit.h"
#include "kit/Texture.h"

#include <QVariantMap>
#include <functional>

class Button;

struct ButtonGroupItem
{
    QString label;
    Skin icon;
    QVariantMap extra;
    // Runs when the item's button is triggered (before the group's `triggered`).
    std::function<void()> trigger;
};

// A column (or row) of Buttons made from a data list. Every button carries the kit's part style name
// BUTTON_STYLE_NAME and is styled when it is created; the button initializer runs after that.
class ButtonGroup : public KitBase<QWidget>
{
    Q_OBJECT
public:
    static inline const QString BUTTON_STYLE_NAME = QStringLiteral("kit-button-group-button");

    using ButtonInitializer = std::function<void(Button *button, const ButtonGroupItem &item, int index)>;

    explicit ButtonGroup(QWidget *parent = nullptr);
    ~ButtonGroup() override;

    QString styleLookupKey() const override { return QStringLiteral("ButtonGroup"); }

    QList<ButtonGroupItem> items() const { return m_items; }
    void setItems(const QList<ButtonGroupItem> &items);
    int count() const { return int(m_items.size()); }
    Button *buttonAt(int index) const { return m_buttons.value(index); }

    // Vertical by default.
    Qt::Orientation direction() const { return m_direction; }
    void setDirection(Qt::Orientation direction);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);
    // On (default): all buttons get the same length along the direction; across it they fill the group.
    bool distributeButtonSizes() const { return m_distribute; }
    void setDistributeButtonSizes(bool on);
    void setPaddings(qreal top, qreal right, qreal bottom, qreal left);
    void setPadding(qreal all) { setPaddings(all, all, all, all); }
    void setButtonInitializer(ButtonInitializer initializer) { m_initializer = std::move(initializer); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    void triggered(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void layoutButtons();
    QSizeF buttonHint(Button *b, qreal crossWidth) const;

    QList<ButtonGroupItem> m_items;
    QList<Button *> m_buttons;
    Qt::Orientation m_direction = Qt::Vertical;
    qreal m_gap = 0;
    bool m_distribute = true;
    qreal m_padTop = 0, m_padRight = 0, m_padBottom = 0, m_padLeft = 0;
    ButtonInitializer m_initializer;
};
