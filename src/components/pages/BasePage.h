#pragma once

#include "kit/ScrollContainer.h"

class LayoutGroup;
class LoadingAnimation;
class VerticalLayout;

// The base of the editor's pages: a vertical scroll container that shows a spinner until its content is built
// and again after it was taken down.
class BasePage : public ScrollContainer
{
    Q_OBJECT
public:
    // Pages larger than this in either direction count as high-resolution.
    static constexpr int HIGH_RES_LIMIT = 2048;

    explicit BasePage(QWidget *parent = nullptr);
    QString styleLookupKey() const override { return QStringLiteral("BasePage"); }

    // Runs when the page has become the current one.
    virtual void update() {}
    virtual void createForm();
    virtual void disposeForm();
    // Refreshes the built controls from the lead.
    virtual void updateFields() {}
    void showLoader();

    bool active = false;
    bool highRes = false;
    int globalY = 0;

    LayoutGroup *group() const { return m_group; }
    VerticalLayout *groupLayout() const { return m_layout; }
    LoadingAnimation *loader() const { return m_loader; }

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;
    void hideLoader();

private:
    void placeLoader();

    LayoutGroup *m_group = nullptr;
    VerticalLayout *m_layout = nullptr;
    LoadingAnimation *m_loader = nullptr;
};
