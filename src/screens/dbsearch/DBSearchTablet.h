/*
 * Declares a search screen that overrides its base's protected steps for setup, resizing, loading
 * and showing an outcome, and keeps pointers to the widgets those steps work with. Its own state
 * sits beside them: two flags, the chosen row and a slide amount, which start as false, invalid
 * and zero. The inline getters return the members as they are, so callers work on the live widgets
 * and not on copies.
 */
#pragma once

#include "screens/dbsearch/DBSearchBase.h"

// Forward declarations are enough because these types appear below only as pointers; List, Label
// and Button have to come in through the base header.
class DBSearchHeaderVariable;
class FieldLabel;
class Header;
class KitWidget;
class LayoutGroup;
class LoadingAnimation;
class Quad;
class ScrollContainer;
class VariantListCollection;

// The search screen on tablets: criteria, results and details side by side in one container that slides
// by a quarter of the width when a row's details open.
class DBSearchTablet : public DBSearchBase
{
    Q_OBJECT
public:
    explicit DBSearchTablet(QWidget *parent = nullptr);
    ~DBSearchTablet() override;

    QString styleLookupKey() const override { return QStringLiteral("DBSearchTablet"); }

    bool isDetailView() const { return m_detailView; }
    List *list() const { return m_list; }
    Label *message() const { return m_message; }
    KitWidget *resultsPane() const { return m_results; }
    // The detail labels in display order.
    QList<FieldLabel *> detailLabels() const;
    // The row that apply would transfer.
    QVariant chosenRow() const { return m_chosenRow; }
    Button *closeButton() const { return m_close; }
    Button *backButton() const { return m_back; }
    Button *applyButton() const { return m_apply; }

    void back();
    void apply();

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *e) override;
    void showLoading() override;
    void showOutcome(const DBSearchLogic::Outcome &outcome) override;

private:
    void layoutPanes();
    void showMessage(const QString &text);
    void showList(const QVariantList &rows);
    void rowChosen();
    void fillDetails(const QVariant &row);
    int containerX() const;

    // The widget pointers start null, so a getter called before its widget is assigned returns
    // null.
    Header *m_header = nullptr;
    Button *m_close = nullptr;
    Button *m_back = nullptr;
    Button *m_apply = nullptr;
    KitWidget *m_container = nullptr;
    ScrollContainer *m_criteriaPane = nullptr;
    LayoutGroup *m_criteriaContent = nullptr;
    LayoutGroup *m_criteriaGroup = nullptr;
    KitWidget *m_results = nullptr;
    DBSearchHeaderVariable *m_columnHeader = nullptr;
    List *m_list = nullptr;
    VariantListCollection *m_rows = nullptr;
    Quad *m_border1 = nullptr;
    Quad *m_border2 = nullptr;
    Label *m_message = nullptr;
    LoadingAnimation *m_spinner = nullptr;
    KitWidget *m_detailPane = nullptr;
    Label *m_detailHeading = nullptr;
    ScrollContainer *m_detailScroll = nullptr;
    LayoutGroup *m_detailValues = nullptr;
    QList<FieldLabel *> m_detailLabels;
    bool m_detailView = false;
    bool m_messageShown = false;
    // An invalid QVariant until a row is stored, which chosenRow() then passes on unchanged.
    QVariant m_chosenRow;
    qreal m_slide = 0;
};
