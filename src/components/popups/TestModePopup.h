#pragma once

#include "kit/KitWidget.h"

class Button;
class Image;
class Label;

// The warning that a new lead was made from a template in test status: a column 640 x SCALE wide over the
// nine-slice "button-bg-white" with the headline (localised "warning" and ":"), the wrapped text
// ("testModeWarning") and an OK button in the default button look. Its user adds it to the pop-up layer as
// a modal, centred pop-up; OK takes it off and disposes it.
class TestModePopup : public KitWidget
{
    Q_OBJECT
public:
    explicit TestModePopup(QWidget *parent = nullptr);
    ~TestModePopup() override;

    QString styleLookupKey() const override { return QStringLiteral("TestModePopup"); }

    Label *headlineLabel() const { return m_headline; }
    Label *textLabel() const { return m_text; }
    Button *okButton() const { return m_ok; }
    // What a tap on OK does.
    void pressOk();

    QSize sizeHint() const override;

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    Image *m_background = nullptr;
    Label *m_headline = nullptr;
    Label *m_text = nullptr;
    Button *m_ok = nullptr;
    QSize m_contentSize;
};
