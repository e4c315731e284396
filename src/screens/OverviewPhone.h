#pragma once

#include "screens/OverviewBase.h"

// The phone lead overview: one header with every action (options on the left; delete, edit and upload on
// the right, icons only) above the lead list. New lead sits in the options callout.
class OverviewPhone : public OverviewBase
{
    Q_OBJECT
public:
    explicit OverviewPhone(QWidget *parent = nullptr);
    ~OverviewPhone() override;

protected:
    void buildLayout() override;
    bool confirmsUpload() const override { return true; }
    bool newLeadInOptions() const override { return true; }
    bool headerLabels() const override { return false; }
    QString editIconName() const override { return QStringLiteral("icon_note_64"); }
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw();
};
