#pragma once

#include "kit/DefaultListItemRenderer.h"

#include <QPointer>

// A list row with a divider under it: the rows of picker lists, of the failure lists and of the auto-complete
// suggestions. The divider runs from the row's left padding to its right edge at its bottom; the state's
// background ends where the divider begins.
class BottomBorderItemRenderer : public DefaultListItemRenderer
{
    Q_OBJECT
    // Set by the theme as a property, so every row style can give its own divider.
    Q_PROPERTY(QWidget *borderBottomSkin READ borderBottomSkin WRITE setBorderBottomSkin)
public:
    explicit BottomBorderItemRenderer(QWidget *parent = nullptr);
    QString styleLookupKey() const override { return QStringLiteral("BottomBorderItemRenderer"); }

    QWidget *borderBottomSkin() const { return m_border; }
    // Removes and disposes the previous divider and puts the new one behind the row's other children.
    void setBorderBottomSkin(QWidget *skin);

protected:
    QRectF backgroundRect() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int borderHeight() const;
    void placeBorder();

    QPointer<QWidget> m_border;
};
