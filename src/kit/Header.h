#pragma once

#include "kit/Kit.h"
#include "kit/TextFormat.h"
#include "kit/Texture.h"

#include <QList>
#include <QPointer>

// A title bar: a title drawn in its own text format, items on the left and on the right, a background skin.
// Items sit inside the paddings, vertically centred between the top and bottom paddings, `gap` apart; the
// title keeps at least `titleGap` from the items beside it and is elided when it has no room. A centred
// title is centred on the whole bar as long as that keeps it clear of the items.
class Header : public KitBase<QWidget>
{
    Q_OBJECT
public:
    explicit Header(QWidget *parent = nullptr);
    QString styleLookupKey() const override { return QStringLiteral("Header"); }

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    TextFormat titleFormat() const { return m_titleFormat; }
    void setTitleFormat(const TextFormat &format);
    // Qt::AlignLeft, Qt::AlignHCenter (default) or Qt::AlignRight.
    Qt::Alignment titleAlign() const { return m_titleAlign; }
    void setTitleAlign(Qt::Alignment align);

    // The header takes the items as its children; items no longer listed are hidden and given back
    // (parentless) to their owner.
    QList<QWidget *> leftItems() const;
    void setLeftItems(const QList<QWidget *> &items);
    QList<QWidget *> rightItems() const;
    void setRightItems(const QList<QWidget *> &items);

    Skin backgroundSkin() const { return m_background; }
    void setBackgroundSkin(const Skin &skin);

    int paddingTop() const { return m_padTop; }
    int paddingRight() const { return m_padRight; }
    int paddingBottom() const { return m_padBottom; }
    int paddingLeft() const { return m_padLeft; }
    void setPadding(int all) { setPaddings(all, all, all, all); }
    void setPaddings(int top, int right, int bottom, int left);
    // Space between neighbouring items on one side.
    int gap() const { return m_gap; }
    void setGap(int gap);
    // The least space between the title and the items beside it.
    int titleGap() const { return m_titleGap; }
    void setTitleGap(int gap);
    int minWidth() const { return m_minWidth; }
    void setMinWidth(int w);
    int minHeight() const { return m_minHeight; }
    void setMinHeight(int h);

    // Where the title is drawn (header coordinates), for tests and subclasses.
    QRect titleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void styleChanged() override { relayout(); }

private:
    void setItems(QList<QPointer<QWidget>> &list, const QList<QWidget *> &items);
    void relayout();
    int sideWidth(const QList<QPointer<QWidget>> &items) const;
    int itemsHeight() const;

    QString m_title;
    TextFormat m_titleFormat;
    Qt::Alignment m_titleAlign = Qt::AlignHCenter;
    QList<QPointer<QWidget>> m_left;
    QList<QPointer<QWidget>> m_right;
    Skin m_background;
    int m_padTop = 0;
    int m_padRight = 0;
    int m_padBottom = 0;
    int m_padLeft = 0;
    int m_gap = 0;
    int m_titleGap = 0;
    int m_minWidth = 0;
    int m_minHeight = 0;
    bool m_layingOut = false;
};
