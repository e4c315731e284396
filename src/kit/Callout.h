#pragma once

#include "kit/Kit.h"
#include "kit/PopUpManager.h"
#include "kit/Texture.h"

#include <QList>
#include <QPointer>

// A pop-up bubble that shows a content widget next to an origin (a widget or a rectangle of the stage),
// with an arrow pointing at it. It opens on the first side, in the order of directionPreference(), among
// the supported ones, where it fits; where none fits, on the side with the most room, shrunk to that room.
// A tap outside closes it (unless switched off) as long as no modal pop-up lies above it; a callout opened
// from inside another one (nested) is above it, so taps in the inner callout leave the outer one open.
// Closing takes it off the pop-up layer, emits closed() and deletes it (deferred) with its content, unless
// disposeOnClose is off or the content was taken back first.
class Callout : public KitBase<QWidget>
{
    Q_OBJECT
public:
    // The side of the origin the callout opens on (Down: below the origin, its arrow on its top edge).
    enum Direction
    {
        Up = 0x1,
        Down = 0x2,
        Left = 0x4,
        Right = 0x8,
        Any = 0xF
    };
    Q_DECLARE_FLAGS(Directions, Direction)
    Q_FLAG(Directions)

    // Opens a callout on the pop-up layer; modal ones get the callout backdrop (or `backdrop`).
    static Callout *show(QWidget *content, QWidget *origin, Directions directions = Any, bool modal = true,
                         PopUpManager::BackdropFactory backdrop = {});
    // The same with an origin rectangle in stage coordinates.
    static Callout *show(QWidget *content, const QRect &origin, Directions directions = Any,
                         bool modal = true, PopUpManager::BackdropFactory backdrop = {});
    // The backdrop of modal callouts (the theme sets it once). Without one, black at alpha 0.15.
    static void setBackdropFactory(PopUpManager::BackdropFactory factory);
    static PopUpManager::BackdropFactory backdropFactory();

    explicit Callout(QWidget *parent = nullptr);
    ~Callout() override;
    QString styleLookupKey() const override { return QStringLiteral("Callout"); }

    QWidget *content() const { return m_content; }
    // The callout takes the content as a child; a previous content is deleted.
    void setContent(QWidget *content);
    // Gives the content back without deleting it: it is hidden and parentless afterwards.
    QWidget *takeContent();

    void setOrigin(QWidget *origin);
    void setOriginRect(const QRect &stageRect);
    // The origin in stage coordinates (the origin widget's current place when there is one).
    QRect originRect() const;

    Directions supportedDirections() const { return m_supported; }
    void setSupportedDirections(Directions d);
    QList<Direction> directionPreference() const { return m_preference; }
    void setDirectionPreference(const QList<Direction> &order);
    // The side chosen at the last layout.
    Direction direction() const { return m_direction; }

    Skin backgroundSkin() const { return m_background; }
    void setBackgroundSkin(const Skin &skin);
    Skin topArrowSkin() const { return m_arrows[0]; }
    void setTopArrowSkin(const Skin &skin);
    Skin rightArrowSkin() const { return m_arrows[1]; }
    void setRightArrowSkin(const Skin &skin);
    Skin bottomArrowSkin() const { return m_arrows[2]; }
    void setBottomArrowSkin(const Skin &skin);
    Skin leftArrowSkin() const { return m_arrows[3]; }
    void setLeftArrowSkin(const Skin &skin);

    int paddingTop() const { return m_pad[0]; }
    int paddingRight() const { return m_pad[1]; }
    int paddingBottom() const { return m_pad[2]; }
    int paddingLeft() const { return m_pad[3]; }
    void setPadding(int all) { setPaddings(all, all, all, all); }
    void setPaddings(int top, int right, int bottom, int left);
    // The least distance to the stage edges (8 x scale on every side unless set), so a callout for a
    // control at the stage's edge does not open flush against it.
    int stagePaddingTop() const { return m_stagePad[0]; }
    int stagePaddingRight() const { return m_stagePad[1]; }
    int stagePaddingBottom() const { return m_stagePad[2]; }
    int stagePaddingLeft() const { return m_stagePad[3]; }
    void setStagePaddings(int top, int right, int bottom, int left);

    bool closeOnTouchOutside() const { return m_closeOnTouchOutside; }
    void setCloseOnTouchOutside(bool close) { m_closeOnTouchOutside = close; }
    bool disposeOnClose() const { return m_disposeOnClose; }
    void setDisposeOnClose(bool dispose) { m_disposeOnClose = dispose; }

    bool isOpen() const { return m_open; }
    // Adds the callout to the pop-up layer (show() does this).
    void open(bool modal = true, PopUpManager::BackdropFactory backdrop = {});
    void close();
    // Places the callout again for its origin, content and the stage.
    void reposition();

    // The arrow's rectangle in callout coordinates (empty before the first layout).
    QRect arrowRect() const { return m_arrowRect; }

signals:
    void closed();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void styleChanged() override { reposition(); }

private:
    int sideIndex(Direction d) const;
    QSize arrowSize(Direction d) const;
    QSize contentSize() const;
    void touchBegan(QWidget *target);
    void watchParent();

    QPointer<QWidget> m_content;
    QPointer<QWidget> m_origin;
    QRect m_originRect;
    Directions m_supported = Any;
    QList<Direction> m_preference{Down, Up, Right, Left};
    Direction m_direction = Down;
    Skin m_background;
    Skin m_arrows[4];
    int m_pad[4] = {0, 0, 0, 0};
    int m_stagePad[4] = {0, 0, 0, 0};
    QRect m_arrowRect;
    QRect m_backgroundRect;
    QPointer<QWidget> m_watchedParent;
    bool m_closeOnTouchOutside = true;
    bool m_disposeOnClose = true;
    bool m_open = false;
    bool m_positioning = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Callout::Directions)
