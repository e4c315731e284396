#pragma once

#include <QUrl>

#include "kit/ListItemRenderer.h"
#include "kit/TextFormat.h"
#include "kit/Texture.h"
#include "vo/LeadReference.h"

#include <QPointer>

class ImageLoader;
class KitWidget;
class Label;

// The row of the lead lists: three text lines at the left (line 1, line 2, the creation date) in a normal
// and a selected look, the preview thumbnail at the right edge and a divider at the bottom. The list hands
// it a LeadReference; the theme styles it by "renderer-overviewlist" through the properties below (set by
// name), so every value here is the theme's. Taps and selection are the list's; a row never deselects
// itself. For accessibility the row is a list item named by its two lines.
class OverviewRenderer : public ListItemRenderer
{
    Q_OBJECT
public:
    explicit OverviewRenderer(QWidget *parent = nullptr);
    ~OverviewRenderer() override;

    QString styleLookupKey() const override { return QStringLiteral("OverviewRenderer"); }

    // What the lines show for a record.
    static QString line1Text(const LeadReference &lead);
    static QString line2Text(const LeadReference &lead);
    // The localised status of a lead: "incomplete", "local"/"xmlverified" and "verified" have a text; any
    // other status has none (an empty text).
    static QString statusText(const QString &status);

    // The texts shown now (empty without a record).
    QString line1() const;
    QString line2() const;
    QString dateLine() const;
    // The status text of the shown record.
    QString status() const { return m_statusText; }
    bool hasThumbnail() const;
    ImageLoader *thumbnail() const { return m_thumb; }
    // The picture a lead's preview address may show: a file directly in the image folder of Model, or none.
    static QUrl previewSource(const QString &previewURL);

    // Style members.
    void setLine1Format(const TextFormat &f);
    void setLine1FormatSelected(const TextFormat &f);
    void setLine2Format(const TextFormat &f);
    void setLine2FormatSelected(const TextFormat &f);
    void setDateFormat(const TextFormat &f);
    void setDateFormatSelected(const TextFormat &f);
    void setBackgroundSkin(const Skin &skin);
    void setSelectedBackgroundSkin(const Skin &skin);
    // The old divider is disposed; the new one lies above the backgrounds and beneath thumbnail and texts.
    void setBorderBottomSkin(QWidget *skin);
    QWidget *borderBottomSkin() const { return m_border; }
    qreal padding() const { return m_padding; }
    void setPadding(qreal padding);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);

    // The labels of the normal and the selected look (for tests and tools).
    Label *line1Label(bool selected) const { return selected ? m_line1Selected : m_line1; }
    Label *line2Label(bool selected) const { return selected ? m_line2Selected : m_line2; }
    Label *dateLabel(bool selected) const { return selected ? m_dateSelected : m_date; }
    bool showsSelectedLook() const;
    Skin currentBackgroundSkin() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void initialize() override;
    void styleChanged() override;
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void dataChanged() override;
    void selectionChanged() override;

private:
    void applyTexts();
    void applyFormats();
    void applyProperty(const QByteArray &name);
    void layoutRow();
    int textGroupHeight() const;
    int dividerHeight() const;

    ImageLoader *m_thumb = nullptr;
    KitWidget *m_textGroup = nullptr;
    KitWidget *m_textGroupSelected = nullptr;
    Label *m_line1 = nullptr;
    Label *m_line2 = nullptr;
    Label *m_date = nullptr;
    Label *m_line1Selected = nullptr;
    Label *m_line2Selected = nullptr;
    Label *m_dateSelected = nullptr;
    qreal m_padding = 0;
    qreal m_gap = 0;
    Skin m_backgroundSkin;
    Skin m_selectedBackgroundSkin;
    QPointer<QWidget> m_border;
    TextFormat m_line1Format, m_line1FormatSelected, m_line2Format, m_line2FormatSelected, m_dateFormat,
        m_dateFormatSelected;
    QString m_statusText;
    bool m_applyingProperty = false;
};
