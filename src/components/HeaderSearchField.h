#pragma once

#include "kit/Kit.h"

class TextInput;

// The search band above a searchable picker's list: an input on the header colour, inset on all sides.
class HeaderSearchField : public KitBase<QWidget>
{
    Q_OBJECT
public:
    explicit HeaderSearchField(QWidget *parent = nullptr);
    QString styleLookupKey() const override { return QStringLiteral("HeaderSearchField"); }

    TextInput *input = nullptr;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void changed();
    void softKeyboardActivate();
    void softKeyboardDeactivate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int inset() const;
};
