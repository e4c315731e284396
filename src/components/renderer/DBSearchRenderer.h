#pragma once

#include "kit/ListItemRenderer.h"
#include "kit/Texture.h"

#include <QList>

class Label;
class Quad;

// A row of the search result list: three cells side by side ("label-renderer-search-3"), each showing the
// record's value under its column name, at its share of the width, on a background that follows the
// selection, with a one-pixel line at the bottom. The record is a local row (QVariantMap) or a remote `item`
// (XmlElement). For accessibility the row is a list item named by its cells' texts.
class DBSearchRenderer : public ListItemRenderer
{
    Q_OBJECT
public:
    explicit DBSearchRenderer(QWidget *parent = nullptr);

    QString styleLookupKey() const override;

    int cellCount() const { return int(m_cells.size()); }
    // Cell `i` (0-based): the column it shows and its share of the available width.
    QString labelField(int i) const { return m_cells.value(i).field; }
    void setLabelField(int i, const QString &field);
    qreal labelWidth(int i) const { return m_cells.value(i).width; }
    void setLabelWidth(int i, qreal share);
    Label *label(int i) const { return m_cells.value(i).label; }

    qreal padding() const { return m_padding; }
    void setPadding(qreal padding);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);
    Skin backgroundSkin() const { return m_backgroundSkin; }
    void setBackgroundSkin(const Skin &skin);
    Skin selectedBackgroundSkin() const { return m_selectedBackgroundSkin; }
    void setSelectedBackgroundSkin(const Skin &skin);
    Skin currentBackgroundSkin() const;

    // The cell texts of a record for these columns.
    static QString cellText(const QVariant &record, const QString &col);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    explicit DBSearchRenderer(int cells, QWidget *parent);
    void initialize() override;
    void styleChanged() override;
    void dataChanged() override;
    void selectionChanged() override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    struct Cell
    {
        Label *label = nullptr;
        qreal width = 0;
        QString field;
        // The record's text for this cell (the label shows it once the row is on show).
        QString text;
    };
    void applyTexts();
    void showTexts();
    void layoutCells();
    QList<int> cellWidths(int rowWidth) const;

    QList<Cell> m_cells;
    qreal m_padding = 0;
    qreal m_gap = 0;
    Quad *m_borderBottom = nullptr;
    Skin m_backgroundSkin;
    Skin m_selectedBackgroundSkin;
    // The height of one line of a cell, measured once per styling.
    mutable int m_lineHeight = -1;
};
