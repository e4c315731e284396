#pragma once

#include "kit/KitWidget.h"

#include <QList>
#include <QPointer>

class Button;
class Image;
class Label;

// The common frame of the modal prompts: 640 x SCALE wide, as high as its content, over the nine-slice
// "button-bg-white". The content is a column with padding and gap of half a grid unit, its children
// stretched to the inner width: first an optional text group (headline "label-popup-headline" and wrapped
// text "label-popup-text", 4 x SCALE apart), then the rows a prompt adds, in order.
//
// A prompt is built when it is first shown (or initialised) and closes itself: close() takes it off the
// pop-up layer and disposes it. Its openers add it through PopUpManager as modal and centred.
class PromptCard : public KitWidget
{
    Q_OBJECT
public:
    static constexpr double CARD_WIDTH = 640;

    explicit PromptCard(QWidget *parent = nullptr);
    ~PromptCard() override;

    QString styleLookupKey() const override { return QStringLiteral("PromptCard"); }

    // Null without a text group or before the build.
    Label *headlineLabel() const { return m_headline; }
    Label *textLabel() const { return m_text; }

    // Leaves the pop-up layer and is disposed. Later calls do nothing.
    void close();
    bool isClosed() const { return m_closed; }

    QSize sizeHint() const override;

signals:
    // The prompt left the screen (emitted once, by close()).
    void closed();

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;
    // Builds the prompt's parts through the helpers below.
    virtual void build() = 0;

    // Model's SCALE (1 when unset).
    static double scale();
    // The text group; call first in build(). Texts are plain text.
    void addTextGroup(const QString &headline, const QString &text);
    // A row stretched to the inner width. `gapBefore` < 0 takes the column's gap.
    void addRow(QWidget *row, int gapBefore = -1);
    // A stretched button in the default look, or in `styleName`, named for accessibility by its label.
    Button *addButton(const QString &label, const QString &styleName = QString());
    // Lays the column out again and takes its size.
    void relayout();

private:
    struct Row
    {
        QPointer<QWidget> widget;
        int gapBefore = -1;
    };
    Image *m_background = nullptr;
    Label *m_headline = nullptr;
    Label *m_text = nullptr;
    QList<Row> m_rows;
    QSize m_contentSize;
    bool m_closed = false;
    bool m_inLayout = false;
};
