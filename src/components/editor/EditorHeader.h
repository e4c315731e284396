#pragma once

#include "kit/Kit.h"

class Image;
class Label;

// The top-left corner of the tablet editor: the lead icon and, outside customer mode, the lead's name above
// its creation date, on the tab background that reaches under the first category tab.
class EditorHeader : public KitBase<QWidget>
{
    Q_OBJECT
public:
    EditorHeader(const QString &name, const QString &date, QWidget *parent = nullptr);
    QString styleLookupKey() const override { return QStringLiteral("EditorHeader"); }

    Label *nameLabel = nullptr;
    Label *dateLabel = nullptr;
    Image *icon = nullptr;
    // The background, 24 design units wider than the header (placed by the editor under the first tab).
    Image *background = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
