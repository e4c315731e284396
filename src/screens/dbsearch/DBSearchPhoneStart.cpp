/*
 * Shows the search criteria on the phone and turns each answer into either a message or a move to
 * the list screen. initialize sets up an empty, dimmed scroll area and puts off building the
 * inputs; buildInputs then fills it and fades it in. showLoading dims the form under a spinner,
 * and showMessage brings it back when there are no rows to list. With rows, the screen stops
 * listening, stores them for the list screen and slides on.
 */
#include "screens/dbsearch/DBSearchPhoneStart.h"

#include "Model.h"
#include "Theme.h"
#include "components/LoadingAnimation.h"
#include "kit/Button.h"
#include "kit/Header.h"
#include "kit/Label.h"
#include "kit/LayoutGroup.h"
#include "kit/ScreenNavigator.h"
#include "kit/ScrollContainer.h"
#include "kit/Tween.h"
#include "kit/VerticalLayout.h"
#include "screens/dbsearch/DBSearchPhone.h"

#include <QTimer>

namespace {

// The layout installs itself on the group through its parent argument, which layoutOf relies on.
// Justify stretches the children to the full width.
LayoutGroup *verticalGroup(QWidget *parent, qreal gap)
{
    auto *g = new LayoutGroup(parent);
    auto *layout = new VerticalLayout(g);
    layout->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
    layout->setGap(gap);
    return g;
}

KitLayout *layoutOf(QWidget *w)
{
    // The cast is unchecked, so this may only be called with widgets from verticalGroup.
    return static_cast<KitLayout *>(w->layout());
}

} // namespace

DBSearchPhoneStart::DBSearchPhoneStart(QWidget *parent) : DBSearchBase(parent) {}

DBSearchPhoneStart::~DBSearchPhoneStart() = default;

void DBSearchPhoneStart::initialize()
{
    DBSearchBase::initialize();
    const Model &m = Model::getInstance();
    setAccessibleName(title(data));
    // Listening begins before the inputs and the search button exist, so no answer to them can be
    // missed.
    listenToDatabase();

    m_header = new Header(this);
    m_header->setTitle(title(data));
    m_header->setAccessibleName(title(data));
    m_close =
        headerButton(QStringLiteral("close"), Theme::BUTTON_HEADER_BACK, "icon_close_64", false, true, this);
    m_header->setLeftItems({m_close});
    connect(m_close, &Button::triggered, this, [] { showEditor(); });

    m_scroll = new ScrollContainer(this);
    m_scroll->setPadding(m.GRID_UNIT);
    m_scroll->setAccessibleName(m.text(QStringLiteral("search")));
    m_content = verticalGroup(m_scroll, 48 * m.SCALE);
    m_criteria = verticalGroup(m_content, 32 * m.SCALE);
    // The criteria group takes index 0 of the content; the message's place in buildInputs counts
    // on that.
    layoutOf(m_content)->addWidget(m_criteria);
    m_scroll->setContent(m_content);
    // Dimmed while still empty; buildInputs fades it to full.
    Kit::setAlpha(m_scroll, 0.2);

    m_spinner = new LoadingAnimation(this);
    Kit::setAlpha(m_spinner, 0);
    m_spinner->hide();

    // The inputs are built once the slide to this screen has ended (at once when nothing slides).
    ScreenNavigator *nav = screenNavigator();
    if (nav && nav->isTransitionActive()) {
        // The helper object is the context of the connection, so deleting it ends the connection
        // after the first signal. As a child of the screen it also goes when the screen does.
        auto *once = new QObject(this);
        connect(nav, &ScreenNavigator::transitionComplete, once, [this, once] {
            once->deleteLater();
            buildInputs();
        });
    } else {
        // A zero timer runs buildInputs after the current event has been handled, and not at all
        // if the screen is destroyed first.
        QTimer::singleShot(0, this, &DBSearchPhoneStart::buildInputs);
    }
    layoutScreen();
}

void DBSearchPhoneStart::buildInputs()
{
    // A second call would add all inputs again.
    if (m_built)
        return;
    m_built = true;
    const Model &m = Model::getInstance();
    // The search button becomes index 1 of the content, after the criteria at 0. The message goes
    // in at 2 and moves a debug line, if there is one, to 3.
    buildCriteria(m_criteria, layoutOf(m_criteria), m_content, layoutOf(m_content));
    m_message = new Label(m.text(QStringLiteral("dbSearchStart")), m_content);
    m_message->setStyleName(Theme::LABEL_POPUP_TEXT);
    m_message->setWordWrap(true);
    m_message->setAccessibleName(QStringLiteral("search message"));
    // Below the search button, above the debug line.
    layoutOf(m_content)->insertWidget(2, m_message);
    m_content->updateGeometry();
    Tween::fade(m_spinner, 0, 0.5);
    Tween::fade(m_scroll, 1, 0.5);
    layoutScreen();
}

void DBSearchPhoneStart::layoutScreen()
{
    if (!m_header)
        return;
    const int headerH = m_header->sizeHint().height();
    m_header->setGeometry(0, 0, width(), headerH);
    m_scroll->setGeometry(0, headerH, width(), qMax(0, height() - headerH));
    // The spinner is centred on the whole screen, header included.
    m_spinner->setOrigin(QPointF(width() / 2.0, height() / 2.0));
}

void DBSearchPhoneStart::resizeEvent(QResizeEvent *e)
{
    DBSearchBase::resizeEvent(e);
    layoutScreen();
}

void DBSearchPhoneStart::showMessage(const QString &text)
{
    // Until buildInputs has run there is no label, and the message is dropped.
    if (!m_message)
        return;
    // Setting the same text again would change nothing visible, so the label blinks instead: in,
    // out and in again, 0.2 each. The label may be gone when a step ends, hence the QPointer check
    // in each callback.
    if (text == m_message->text()) {
        QPointer<Label> label = m_message;
        Kit::setAlpha(m_message, 0);
        Tween::fade(m_message, 1, 0.2, [label] {
            if (label)
                Tween::fade(label, 0, 0.2, [label] {
                    if (label)
                        Tween::fade(label, 1, 0.2);
                });
        });
    } else {
        m_message->setText(text);
        // A new text can wrap to another number of lines, so the content has to be measured again.
        m_content->updateGeometry();
        layoutScreen();
    }
    // Takes back what showLoading did, for the repeated and the new message alike.
    Tween::fade(m_spinner, 0, 0.5);
    Tween::fade(m_scroll, 1, 0.5);
}

void DBSearchPhoneStart::showLoading()
{
    // The spinner was hidden in initialize, so raising its alpha alone would not make it appear.
    m_spinner->show();
    m_spinner->raise();
    Tween::fade(m_spinner, 1, 0.5);
    Tween::fade(m_scroll, 0.1, 0.5);
}

void DBSearchPhoneStart::showOutcome(const DBSearchLogic::Outcome &outcome)
{
    // Every kind other than List is shown as text, and the user stays on the criteria.
    if (outcome.kind != DBSearchLogic::Outcome::Kind::List) {
        showMessage(outcome.message);
        return;
    }
    ScreenNavigator *nav = screenNavigator();
    if (!nav)
        return;
    // Leaving disposes this screen; later answers reach nobody.
    stopListening();
    // Stored before the move, because the list screen reads its rows in initialize.
    nav->setProperties(DBSearchPhone::LIST, {{QStringLiteral("data"), QVariant::fromValue(data)},
                                             {QStringLiteral("result"), QVariant(outcome.rows)}});
    DBSearchPhone::showForward(nav, DBSearchPhone::LIST);
}
