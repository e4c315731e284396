#pragma once

#include "kit/KitWidget.h"

class Label;
class Quad;

// A section heading of the settings screens: its text in "label-pref-hl" over a rule 2 x SCALE high in the
// fixed colour 0xEFF0F3 across the whole width (not a theme colour, so configured colours leave it alone).
class LineHeader : public KitWidget
{
    Q_OBJECT
public:
    static constexpr quint32 RULE_COLOR = 0xEFF0F3;

    explicit LineHeader(const QString &text, QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("LineHeader"); }
    QString text() const { return m_text; }
    Label *label() const { return m_label; }
    Quad *rule() const { return m_rule; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int ruleHeight() const;
    void draw();

    QString m_text;
    Label *m_label = nullptr;
    Quad *m_rule = nullptr;
};
