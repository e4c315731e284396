#pragma once

#include "components/fields/editor/FormField.h"

#include <QPointer>

class BasePage;
class Button;
class Callout;
class Image;
class PagingScrollContainer;
class Quad;
class ServicePopup;
class StrokeCanvas;

// "Signature": a pad inside the form page on which the user signs; every finished stroke is saved at once as
// a PNG of the pad (its light ground, the signature saved before and every stroke since) in the image folder.
// While a stroke is drawn neither the page nor the paging container scrolls; the stroke's end, however it
// ends (lifted, cancelled or lost), gives both their scrolling back. The pad takes touches only while it lies
// wholly inside the page's visible band, so a drag on a pad partly out of view scrolls the page.
class SignatureField : public FormField
{
    Q_OBJECT
public:
    static constexpr quint32 PAD_COLOR = 0xF5F5F5;

    SignatureField(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                   PagingScrollContainer *pagingContainer, BasePage *page, QWidget *parent = nullptr);
    ~SignatureField() override;

    // Decides whether the pad takes touches: only while it lies wholly in the page's visible band.
    void checkAvailability();
    bool isAvailable() const;
    // The pad height for a field `width` wide on a stage `stageHeight` high.
    static int padHeightFor(int width, int stageHeight);
    int padHeight() const { return m_padHeight; }
    // The pad as it would be saved now.
    QImage renderPad();
    // The confirmation's action: deletes the file and empties the pad.
    void clearPad();

    // The pad: the ground, the earlier signature, the strokes (the touch surface, which lets touches through
    // to the page while the pad is unavailable); the part that is saved.
    QWidget *pad = nullptr;
    Image *earlier = nullptr;
    StrokeCanvas *canvas = nullptr;
    Button *deleteButton = nullptr;
    Callout *confirmation() const;
    // The popup that reports a failed save (null before one).
    ServicePopup *popup() const;

protected:
    bool event(QEvent *event) override;
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void strokeStarted();
    void strokeFinished();
    void lockScrolling(bool locked);
    void askDelete();
    int stageHeight() const;

    QPointer<PagingScrollContainer> m_pagingContainer;
    QPointer<BasePage> m_page;
    Quad *m_ground = nullptr;
    QPointer<Callout> m_callout;
    QPointer<ServicePopup> m_popup;
    int m_padHeight = 0;
    bool m_locked = false;
};
