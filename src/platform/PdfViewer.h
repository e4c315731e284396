#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;

// The device's document viewer: a full-stage view of one PDF file with a title bar (title, page count and a
// done button) above the pages, which scroll as one column. It fills the widget it is put in and follows
// that widget's size.
//
// Page 1 is shown first; the other pages are laid out right after it stands on screen.
// open() loads the file. A file that does not load reports loadFailed (after open() has returned) and is
// never shown; otherwise the viewer reports shown the first time it is on screen, and hidden once the user
// has left it with the done button (or Escape). The viewer never deletes itself.
class PdfViewer : public QWidget
{
    Q_OBJECT
public:
    explicit PdfViewer(QWidget *parent = nullptr);
    ~PdfViewer() override;

    // Texts of the title bar: the done button's label and the two words of "Page 2 of 9".
    void setTexts(const QString &done, const QString &page, const QString &of);
    void setTitle(const QString &title);
    void setTitleBarVisible(bool visible);
    bool isTitleBarVisible() const { return m_titleBarVisible; }
    // Size of the title bar's parts (1: design size) and its colours.
    void setUiScale(double scale);
    void setColors(const QColor &bar, const QColor &text);

    // Loads `nativePath`; false (with loadFailed queued) when the file is no readable PDF.
    bool open(const QString &nativePath);
    // Leaves the viewer as the done button does.
    void done();

    int pageCount() const;
    int currentPage() const;
    QString pageText() const;
    QString errorText() const { return m_error; }
    bool isLoaded() const { return m_loaded; }
    // True once the first page has been rendered and drawn in the view.
    bool firstPageRendered() const { return m_firstPageRendered; }
    QPdfDocument *document() const { return m_document; }
    QPdfView *view() const { return m_view; }
    QPushButton *doneButton() const { return m_done; }

signals:
    void shown();
    void hidden();
    void loadFailed(const QString &report);
    // The first page stands rendered in the view.
    void firstPageShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followParent();
    void present();
    void updatePageText();
    void layoutParts();
    void applyLook();
    void watchRenderer();
    void firstPageArrived();
    void showAllPages();

    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
    QWidget *m_bar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_pages = nullptr;
    QPushButton *m_done = nullptr;
    QPointer<QWidget> m_watchedParent;
    QString m_pageWord;
    QString m_ofWord;
    QString m_error;
    QColor m_barColor = QColor(0xEF, 0xF0, 0xF3);
    QColor m_textColor = QColor(0x03, 0x42, 0x66);
    double m_scale = 1.0;
    bool m_titleBarVisible = true;
    bool m_loaded = false;
    bool m_shownReported = false;
    bool m_firstPageRendered = false;
    bool m_pagePending = false;
};
