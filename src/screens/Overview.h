#pragma once

#include "screens/OverviewBase.h"

#include <pugixml.hpp>

#include <QList>
#include <QPointer>

class FieldLabel;
class ImageLoader;
class LayoutGroup;
class Quad;
class ScrollContainer;

// The tablet lead overview: the lead list on the left third, the detail panel of the selected lead on the
// right (its header values, the fields the template marks for the overview, the business-card thumbnails).
class Overview : public OverviewBase
{
    Q_OBJECT
public:
    explicit Overview(QWidget *parent = nullptr);
    ~Overview() override;

    Header *contentHeader = nullptr;
    ScrollContainer *content = nullptr;
    LayoutGroup *row1 = nullptr;
    LayoutGroup *row2 = nullptr;
    LayoutGroup *col1 = nullptr;
    LayoutGroup *col2 = nullptr;
    LayoutGroup *col3 = nullptr;
    LayoutGroup *col4 = nullptr;
    FieldLabel *leadName = nullptr;
    FieldLabel *leadDate = nullptr;
    FieldLabel *leadID = nullptr;
    FieldLabel *leadSheet = nullptr;
    FieldLabel *leadUser = nullptr;
    FieldLabel *leadStatus = nullptr;
    Quad *listBorder = nullptr;

    void updateData() override;
    // Rebuilds the card thumbnails of column 4.
    void updateImages();

    // The text the overview field list shows for a `field` element in language `lang`.
    static QString overviewFieldValue(pugi::xml_node field, const QString &lang);

    // The labels of the overview field list and the thumbnails, in order.
    QList<FieldLabel *> fieldLabels() const;
    QList<ImageLoader *> thumbnails() const;

protected:
    void buildLayout() override;
    bool confirmsUpload() const override { return false; }
    bool newLeadInOptions() const override { return false; }
    bool headerLabels() const override { return true; }
    QString editIconName() const override { return QStringLiteral("icon_edit_64"); }
    void selectionShown() override;
    void shownCompletely() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    FieldLabel *headerLabel(LayoutGroup *column, const QString &nameKey);
    LayoutGroup *column(LayoutGroup *row);
    void draw();

    QList<QPointer<FieldLabel>> m_fieldLabels;
    QList<QPointer<ImageLoader>> m_thumbnails;
    bool m_thumbnailsShown = false;
};
