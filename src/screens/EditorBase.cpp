/*
 * Runs the life of a paged lead form: it creates the pages, gives forms only to those near the
 * current one, and remembers the page in the lead. initialize prepares the rules and the
 * container, and buildPages follows once the screen transition is over. From then on, scrolling
 * calls followPage on the way and scrollComplete on arrival, both gated by m_listening. Subclasses
 * hook in through createFormPage, followPage, currentPageChanged and containerGeometry.
 */
#include "screens/EditorBase.h"

#include "Model.h"
#include "components/pages/FormEndPage.h"
#include "components/pages/FormEndPageCustomer.h"
#include "components/pages/FormPage.h"
#include "controller/LeadValidation.h"
#include "kit/ListCollection.h"
#include "kit/PagingScrollContainer.h"
#include "kit/ScreenNavigator.h"
#include "kit/Tween.h"
#include "utils/Logger.h"
#include "utils/validators/FieldValidator.h"

#include <QResizeEvent>
#include <QTimer>

EditorBase::EditorBase(QWidget *parent) : Screen(parent) {}

// Left to Qt, the container would be deleted in the QWidget destructor, after the member
// m_validation had already gone.
EditorBase::~EditorBase()
{
    // The controls release their rules as they go, so the pages go before the rules.
    delete m_container;
    m_validation.reset();
}

// Falls back to 0 when the node is missing, is not a number or is out of range: with six pages,
// "5" gives 5 but "6" gives 0.
int EditorBase::storedPageIndex(pugi::xml_node leadRoot, int pageCount)
{
    const pugi::xml_node n = leadRoot.child("selectedPageIndex");
    const QString t = Xml::text(n).trimmed();
    bool ok = false;
    const int i = t.toInt(&ok);
    return n && ok && i >= 0 && i < pageCount ? i : 0;
}

void EditorBase::initialize()
{
    Model &m = Model::getInstance();
    m_hasLead = m.hasOpenLead();
    if (!m_hasLead) {
        Logger::getInstance().log(QStringLiteral("Editor: no lead is open, nothing to show"));
        return;
    }
    pageList = LeadValidation::pageList(m.currentLead);
    // The rules exist before any page can be built or left.
    m_validation = std::make_unique<LeadValidation>(m.currentLead);

    m_container = new PagingScrollContainer(this);
    connect(m_container, &ScrollContainer::scrolled, this, [this] {
        if (m_listening)
            followPage(m_container->pageIndex());
    });
    connect(m_container, &ScrollContainer::scrollCompleted, this, [this] {
        if (m_listening)
            scrollComplete();
    });
    // Either way buildPages runs after the subclass has finished its own initialize; the zero
    // timer waits for the next pass of the event loop.
    if (ScreenNavigator *nav = screenNavigator())
        connect(nav, &ScreenNavigator::transitionComplete, this, &EditorBase::buildPages,
                Qt::SingleShotConnection);
    else
        QTimer::singleShot(0, this, &EditorBase::buildPages);
}

void EditorBase::buildPages()
{
    if (!m_hasLead || pagesBuilt())
        return;
    Model &m = Model::getInstance();
    for (int i = 0; i < pageList.size(); ++i) {
        FormPage *page = createFormPage(m.currentLead.sub(pageList[i]), i);
        m_container->addPage(page);
        pages.append(page);
    }
    const XmlElement endData = data ? data.sub(data.node().child("end_page")) : XmlElement();
    auto validate = [this]() -> const QList<ValidatorResult> & { return validateLead(); };
    BasePage *end = m.customerMode ? new FormEndPageCustomer(m_container, validate, endData)
                                   : new FormEndPage(m_container, validate, endData);
    m_container->addPage(end);
    pages.append(end);
    m_container->setGeometry(containerGeometry());

    // Read after the end page is appended, so that page can be restored too.
    const int stored = storedPageIndex(m.currentLead.node(), int(pages.size()));
    if (stored > 0) {
        // Jump there at once; the window is built a moment after the jump has landed.
        connect(
            m_container, &ScrollContainer::scrollCompleted, this,
            [this] {
                Tween::delayedCall(this, 0.2, [this] {
                    scrollComplete();
                    m_listening = true;
                });
            },
            Qt::SingleShotConnection);
        // The handler above is connected first, since a jump without duration may complete inside
        // this call.
        m_container->scrollToPage(stored, 0);
    } else {
        applyPageWindow(0);
        followPage(0);
        currentPageChanged(0);
        m_listening = true;
    }
    initialized = true;
}

// Forms are created and disposed here, on arrival, and not while pages pass by. The index written
// to the lead is what buildPages and resizeEvent later return to.
void EditorBase::scrollComplete()
{
    const int current = m_container->pageIndex();
    applyPageWindow(current);
    if (BasePage *p = pages.value(current))
        p->update();
    Xml::setChildText(Model::getInstance().currentLead.node(), "selectedPageIndex", QString::number(current));
    followPage(current);
    currentPageChanged(current);
    emit pageChanged(current);
}

void EditorBase::applyPageWindow(int current)
{
    for (int i = 0; i < pages.size(); ++i) {
        BasePage *p = pages[i];
        if (!p)
            continue;
        // At page 3 the window is pages 2 to 4, or page 3 alone on a high-resolution screen. Pages
        // outside lose their form but stay in the container, so indexes do not shift.
        const bool inWindow = highRes ? i == current : (i >= current - 1 && i <= current + 1);
        if (inWindow && !p->active)
            p->createForm();
        else if (!inWindow && p->active)
            p->disposeForm();
    }
}

void EditorBase::updateActivePages()
{
    for (const QPointer<BasePage> &p : std::as_const(pages))
        if (p && p->active)
            p->updateFields();
}

const QList<ValidatorResult> &EditorBase::validateLead()
{
    // Static because a reference is returned, which must outlive the call.
    static const QList<ValidatorResult> none;
    if (!m_validation)
        return none;
    Model &m = Model::getInstance();
    const int index = m.leadSelected();
    if (m.leads && m.leads->inRange(index)) {
        // Validation works on a copy of the list entry, which is written back only if it now
        // differs. Without a selected entry, the status goes to a local string and is dropped.
        LeadReference ref = m.leads->at(index);
        const QList<ValidatorResult> &results = m_validation->validateLead(ref.status);
        if (!(ref == m.leads->at(index)))
            m.leads->replace(index, ref);
        emit leadValidated(int(results.size()));
        return results;
    }
    QString status;
    const QList<ValidatorResult> &results = m_validation->validateLead(status);
    emit leadValidated(int(results.size()));
    return results;
}

void EditorBase::gotoPage(int index)
{
    if (m_container)
        m_container->scrollToPage(index, 1.0);
}

// Calls may overlap: each takes a new serial, and only the timer holding the latest one turns
// listening back on.
void EditorBase::pauseScrollListening(double seconds)
{
    m_listening = false;
    const int serial = ++m_listenSerial;
    Tween::delayedCall(this, seconds, [this, serial] {
        if (serial == m_listenSerial)
            m_listening = true;
    });
}

// Only the rules are released here; the validation object itself lives until the destructor.
void EditorBase::dispose()
{
    if (m_validation)
        m_validation->dispose();
}

void EditorBase::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    highRes = width() > BasePage::HIGH_RES_LIMIT || height() > BasePage::HIGH_RES_LIMIT;
    if (!m_container)
        return;
    m_container->setGeometry(containerGeometry());
    // The first resize has no valid m_lastSize and is skipped, as are those before the pages are
    // built, when there is nothing to realign.
    if (initialized && m_lastSize.isValid() && m_lastSize != size()) {
        // A rotation: keep the page the lead names, without a scroll that would move the window.
        const int target = storedPageIndex(Model::getInstance().currentLead.node(), int(pages.size()));
        if (m_container->pageIndex() != target) {
            // Muted so that the corrective jump neither rebuilds the window nor overwrites the
            // stored index.
            pauseScrollListening(0.1);
            m_container->scrollToPage(target, 0);
        }
    }
    m_lastSize = size();
}
