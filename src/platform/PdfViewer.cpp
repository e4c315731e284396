/*
 * Shows one PDF below a title bar, in stages driven by the event loop. open() loads the file, but
 * the view gets the document only in present(), which needs both a loaded file and a visible
 * widget, whichever comes last. The first page's render or paint then queues firstPageArrived(),
 * which announces the page and queues showAllPages() to switch to scrolling. The state flags
 * record how far the current file has come, and open() sets most of them back.
 */
#include "platform/PdfViewer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaEnum>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QPushButton>
#include <QTimer>

PdfViewer::PdfViewer(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Document"));
    setFocusPolicy(Qt::StrongFocus);
    m_document = new QPdfDocument(this);
    m_bar = new QWidget(this);
    m_bar->setAccessibleName(QStringLiteral("Title bar"));
    m_title = new QLabel(m_bar);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_pages = new QLabel(m_bar);
    m_pages->setTextFormat(Qt::PlainText);
    m_pages->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_done = new QPushButton(m_bar);
    m_done->setFlat(true);
    m_done->setCursor(Qt::PointingHandCursor);
    m_done->setText(QStringLiteral("Done"));
    m_done->setAccessibleName(QStringLiteral("Done"));
    connect(m_done, &QPushButton::clicked, this, &PdfViewer::done);
    m_view = new QPdfView(this);
    m_view->setAccessibleName(QStringLiteral("Pages"));
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setFrameShape(QFrame::NoFrame);
    // A scroll bar that comes and goes would change the width, and with it the zoom, and render page 1 again.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text depends on both the current page and the total, so either change refreshes it.
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            &PdfViewer::updatePageText);
    connect(m_document, &QPdfDocument::pageCountChanged, this, &PdfViewer::updatePageText);
    watchRenderer();
    // These calls come last because they style and size the labels, the button and the view
    // created above.
    applyLook();
    followParent();
}

PdfViewer::~PdfViewer()
{
    // The view goes before the document it shows.
    delete m_view;
    m_view = nullptr;
}

void PdfViewer::watchRenderer()
{
    // The view renders its pages off the event thread; its renderer tells when page 1 is ready. Without one
    // (another Qt), the first paint of the loaded view counts.
    if (auto *renderer = m_view->findChild<QPdfPageRenderer *>()) {
        connect(renderer, &QPdfPageRenderer::pageRendered, this, [this](int page) {
            // Page numbers start at 0 here. m_pagePending folds repeated reports into one queued
            // call.
            if (page == 0 && m_loaded && !m_firstPageRendered && !m_pagePending) {
                m_pagePending = true;
                // Let the view take the page in before drawing it.
                QTimer::singleShot(0, this, &PdfViewer::firstPageArrived);
            }
        });
    } else {
        m_view->viewport()->installEventFilter(this);
    }
}

void PdfViewer::firstPageArrived()
{
    m_pagePending = false;
    // Things may have changed since this call was queued: a failed open(), for one, clears
    // m_loaded.
    if (!m_loaded || m_firstPageRendered)
        return;
    // repaint() draws at once where update() would only queue a paint, so the flag and the signal
    // follow the drawing.
    m_view->viewport()->repaint();
    m_firstPageRendered = true;
    emit firstPageShown();
    // Page 1 stands; next the whole document is laid out to scroll through.
    QTimer::singleShot(0, this, &PdfViewer::showAllPages);
}

// Reached both after page 1 and from the timer in present(); the mode check turns the second
// arrival into a no-op.
void PdfViewer::showAllPages()
{
    if (m_loaded && m_view->pageMode() != QPdfView::PageMode::MultiPage)
        m_view->setPageMode(QPdfView::PageMode::MultiPage);
}

void PdfViewer::setTexts(const QString &done, const QString &page, const QString &of)
{
    // An empty label keeps the present one, while empty page words are stored and make pageText()
    // use its short form.
    if (!done.isEmpty()) {
        m_done->setText(done);
        m_done->setAccessibleName(done);
    }
    m_pageWord = page;
    m_ofWord = of;
    updatePageText();
}

void PdfViewer::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setAccessibleName(title);
    // An empty title leaves the viewer's previous accessible name, so it is never left without
    // one.
    if (!title.isEmpty())
        setAccessibleName(title);
}

void PdfViewer::setTitleBarVisible(bool visible)
{
    m_titleBarVisible = visible;
    m_bar->setVisible(visible);
    layoutParts();
}

void PdfViewer::setUiScale(double scale)
{
    // Zero and negative scales fall back to the design size.
    m_scale = scale > 0 ? scale : 1.0;
    applyLook();
    layoutParts();
}

void PdfViewer::setColors(const QColor &bar, const QColor &text)
{
    m_barColor = bar;
    m_textColor = text;
    applyLook();
}

void PdfViewer::applyLook()
{
    QFont regular = font();
    // At scale 0.5 the sizes are 14 and 15 pixels. The lower bound of 1 is there because a pixel
    // size must be positive.
    regular.setPixelSize(qMax(1, int(28 * m_scale)));
    QFont bold = regular;
    bold.setPixelSize(qMax(1, int(30 * m_scale)));
    bold.setBold(true);
    m_title->setFont(bold);
    m_pages->setFont(regular);
    m_done->setFont(bold);
    for (QWidget *w :
         {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_pages), static_cast<QWidget *>(m_done)}) {
        QPalette p = w->palette();
        // Labels draw with WindowText and the button with ButtonText; setting both lets one loop
        // serve all three.
        p.setColor(QPalette::WindowText, m_textColor);
        p.setColor(QPalette::ButtonText, m_textColor);
        w->setPalette(p);
    }
    QPalette vp = m_view->palette();
    // QPdfView fills the area around its pages with this palette role.
    vp.setColor(QPalette::Dark, QColor(0xE0, 0xE0, 0xE0));
    m_view->setPalette(vp);
    m_view->setPageSpacing(int(16 * m_scale));
    m_view->setDocumentMargins(
        QMargins(int(16 * m_scale), int(16 * m_scale), int(16 * m_scale), int(16 * m_scale)));
    update();
}

// Detaches the old document from the view before load() replaces its contents, and clears the
// flags so that the new file is reported afresh. After a failure pageCount() is 0 and present()
// shows nothing.
bool PdfViewer::open(const QString &nativePath)
{
    m_loaded = false;
    m_shownReported = false;
    m_view->setDocument(nullptr);
    // Page 1 first: the view lays out one page, renders it, and takes on all pages once it is shown.
    m_view->setPageMode(QPdfView::PageMode::SinglePage);
    m_firstPageRendered = false;
    m_error.clear();
    const QPdfDocument::Error error = m_document->load(nativePath);
    // A file that loads without an error but has no pages counts as a failure too.
    if (error != QPdfDocument::Error::None || m_document->pageCount() < 1) {
        const char *key = QMetaEnum::fromType<QPdfDocument::Error>().valueToKey(int(error));
        m_error = QStringLiteral("PdfViewer: cannot load %1: %2")
                      .arg(nativePath, error == QPdfDocument::Error::None ? QStringLiteral("no pages")
                                                                          : QString::fromLatin1(key));
        m_document->close();
        // With this object as context, the queued call is dropped if the viewer is deleted first.
        QTimer::singleShot(0, this, [this] { emit loadFailed(m_error); });
        return false;
    }
    m_loaded = true;
    // While load() ran, m_loaded was still false and the page text came out empty, so it is built
    // again now.
    updatePageText();
    // A viewer already on screen gets no show event, so the document is presented from here.
    if (isVisible())
        present();
    return true;
}

// The hidden signal comes from here alone; a plain hide() by the owner does not send it.
void PdfViewer::done()
{
    hide();
    emit hidden();
}

int PdfViewer::pageCount() const
{
    return m_loaded ? m_document->pageCount() : 0;
}

int PdfViewer::currentPage() const
{
    return m_view->pageNavigator()->currentPage();
}

QString PdfViewer::pageText() const
{
    const int count = pageCount();
    if (count < 1)
        return QString();
    // Turns the zero-based index into a page number. With 9 pages, index 1 gives "2 / 9", and an
    // index past the end is held at 9. The early return above keeps the upper bound from going
    // below 0.
    const int page = qBound(0, currentPage(), count - 1) + 1;
    if (m_pageWord.isEmpty() || m_ofWord.isEmpty())
        return QStringLiteral("%1 / %2").arg(page).arg(count);
    return QStringLiteral("%1 %2 %3 %4").arg(m_pageWord).arg(page).arg(m_ofWord).arg(count);
}

void PdfViewer::updatePageText()
{
    const QString text = pageText();
    m_pages->setText(text);
    m_pages->setAccessibleName(text);
}

// Moves the resize filter from the old parent to the new one and fills the new one at once.
// Without a parent the viewer keeps its geometry.
void PdfViewer::followParent()
{
    QWidget *parent = parentWidget();
    if (parent == m_watchedParent)
        return;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parent;
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

bool PdfViewer::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        followParent();
    return QWidget::event(event);
}

bool PdfViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        setGeometry(m_watchedParent->rect());
    // Paints of the viewport arrive here when watchRenderer() found no renderer. The filter runs
    // before the view has painted, so the follow-up is queued until afterwards.
    if (m_view && watched == m_view->viewport() && event->type() == QEvent::Paint && m_loaded &&
        !m_firstPageRendered && !m_pagePending) {
        m_pagePending = true;
        QTimer::singleShot(0, this, &PdfViewer::firstPageArrived);
    }
    return QWidget::eventFilter(watched, event);
}

void PdfViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    present();
}

void PdfViewer::present()
{
    layoutParts();
    // Showing the viewer again after a hide stops here, so the reader's place is kept and shown is
    // sent once per opened file.
    if (!m_loaded || m_shownReported)
        return;
    // The view gets the document once it has its size on the stage, so page 1 is laid out and rendered
    // once, at the zoom it is shown at.
    if (m_view->document() != m_document)
        m_view->setDocument(m_document);
    m_view->pageNavigator()->jump(0, QPointF(), 0);
    // Should page 1 never arrive, all pages are laid out a moment later anyway.
    QTimer::singleShot(1000, this, &PdfViewer::showAllPages);
    m_shownReported = true;
    emit shown();
}

void PdfViewer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is consumed here and does not travel on to the parent.
        done();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PdfViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

// Places the bar's parts and gives the rest to the pages; a hidden bar has height 0. At scale 1,
// width 1000 and a button hint of 100, the button takes 148 (at most a third of the width). Each
// side then reserves 250, the larger of 148 and a quarter, so the title gets the middle 500 and
// stays centred.
void PdfViewer::layoutParts()
{
    const int barHeight = m_titleBarVisible ? int(88 * m_scale) : 0;
    m_bar->setGeometry(0, 0, width(), barHeight);
    const int pad = int(24 * m_scale);
    const int doneWidth = qMin(width() / 3, m_done->sizeHint().width() + 2 * pad);
    m_done->setGeometry(width() - doneWidth, 0, doneWidth, barHeight);
    const int side = qMax(doneWidth, width() / 4);
    m_pages->setGeometry(pad, 0, side - pad, barHeight);
    m_title->setGeometry(side, 0, qMax(0, width() - 2 * side), barHeight);
    m_view->setGeometry(0, barHeight, width(), qMax(0, height() - barHeight));
}

void PdfViewer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_titleBarVisible) {
        p.fillRect(m_bar->geometry(), m_barColor);
        // QRect::bottom() is the last row inside the rectangle, so below an 88 pixel bar the line
        // starts at row 87.
        p.fillRect(QRect(0, m_bar->geometry().bottom(), width(), qMax(1, int(2 * m_scale))),
                   m_textColor.lighter(250));
    }
}
