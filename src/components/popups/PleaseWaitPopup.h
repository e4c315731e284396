#pragma once

#include "kit/KitWidget.h"

class Image;
class Label;
class LoadingAnimation;

// The modal, centred popup shown while a chosen picture is processed: the headline `pleaseWait` above a
// turning spinner on the nine-slice "button-bg-white", 640 x SCALE wide. It has no buttons; only its owner
// takes it down.
class PleaseWaitPopup : public KitWidget
{
    Q_OBJECT
public:
    explicit PleaseWaitPopup(QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("PleaseWaitPopup"); }

    // Puts it on the pop-up layer, modal and centred, unless it is up already.
    void open();
    // Takes it off the layer (kept for the next showing).
    void close();
    bool isShown() const;
    QString headline() const;

    QSize sizeHint() const override;

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    Image *m_background = nullptr;
    Label *m_headline = nullptr;
    LoadingAnimation *m_spinner = nullptr;
};
