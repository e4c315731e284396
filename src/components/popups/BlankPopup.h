#pragma once

#include "kit/LayoutGroup.h"

#include <QPointer>

class Image;

// The white backdrop of a document display: a pop-up that covers the whole stage with one nine-slice white
// picture, and follows the stage's size while it is on it.
class BlankPopup : public LayoutGroup
{
    Q_OBJECT
public:
    explicit BlankPopup(QWidget *parent = nullptr);
    ~BlankPopup() override;

    QString styleLookupKey() const override { return QStringLiteral("BlankPopup"); }
    Image *picture() const { return m_picture; }

protected:
    void initialize() override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw();

    Image *m_picture = nullptr;
    QPointer<QWidget> m_watched;
};
