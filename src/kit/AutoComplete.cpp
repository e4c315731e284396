/*
 * Adds a suggestion list below a text input. A text change runs refreshSuggestions(), which asks
 * query() for matches, fills m_suggestions and opens the list as a pop-up; applySuggestion()
 * writes the chosen entry back. The list is created on first use and reused: it belongs to the
 * pop-up layer while open and goes back to this input as a hidden child after closing. Losing
 * focus, touching elsewhere, Escape, disabling and hiding all end in closeList().
 */
#include "kit/AutoComplete.h"

#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/PopUpManager.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>

AutoComplete::AutoComplete(QWidget *parent) : TextInput(parent)
{
    m_suggestions = new VariantListCollection(this);
    connect(this, &TextInput::changed, this, &AutoComplete::refreshSuggestions);
    connect(this, &TextInput::focusOut, this, &AutoComplete::closeList);
    connect(PopUpManager::instance(), &PopUpManager::touchBegan, this,
            [this](QWidget *target, const QPoint &) {
                if (!isListOpen())
                    return;
                // A touch without a target counts as outside and closes the list.
                const bool onInput = target && (target == this || isAncestorOf(target));
                const bool onList = target && (target == m_list || m_list->isAncestorOf(target));
                if (!onInput && !onList)
                    closeList();
            });
}

AutoComplete::~AutoComplete()
{
    // While open the list belongs to the pop-up layer, not to this input.
    if (m_list) {
        // Cut first, so that no signal of the dying list calls into an input being destroyed.
        disconnect(m_list, nullptr, this, nullptr);
        delete m_list.data();
    }
}

// ---- source ----------------------------------------------------------------------------------------------

void AutoComplete::setSource(SourceFunction source)
{
    // The two setSource() overloads exclude each other: each clears what the other sets, and an
    // old collection must be disconnected or its changes would go on refreshing this input.
    if (m_items)
        disconnect(m_items, nullptr, this, nullptr);
    m_items = nullptr;
    m_match = {};
    m_source = std::move(source);
    if (isListOpen())
        refreshSuggestions();
}

void AutoComplete::setSource(ListCollectionBase *items, MatchFunction match)
{
    if (m_items)
        disconnect(m_items, nullptr, this, nullptr);
    m_source = {};
    m_items = items;
    m_match = std::move(match);
    if (m_items)
        connect(m_items, &ListCollectionBase::changed, this, [this] {
            if (isListOpen())
                refreshSuggestions();
        });
    if (isListOpen())
        refreshSuggestions();
}

AutoComplete::SourceFunction AutoComplete::localSource(const QStringList &items, MatchFunction match)
{
    if (!match)
        match = &AutoComplete::defaultMatch;
    // The items are captured by value, so later changes to the caller's list do not show up in the
    // suggestions.
    return [items, match](const QString &typed) {
        QStringList out;
        for (const QString &item : items)
            if (match(item, typed))
                out.append(item);
        return out;
    };
}

bool AutoComplete::defaultMatch(const QString &itemText, const QString &typed)
{
    // Typing "ber" finds "Berlin" but not "Amberg"; an empty typed text matches every item.
    return itemText.startsWith(typed, Qt::CaseInsensitive);
}

QStringList AutoComplete::query(const QString &typed) const
{
    if (m_source)
        return m_source(typed);
    QStringList out;
    if (!m_items)
        return out;
    const MatchFunction match = m_match ? m_match : MatchFunction(&AutoComplete::defaultMatch);
    const int n = m_items->size();
    for (int i = 0; i < n; ++i) {
        const QString text = m_items->variantAt(i).toString();
        if (match(text, typed))
            out.append(text);
    }
    return out;
}

void AutoComplete::setMinimumAutoCompleteLength(int length)
{
    // At 0 an empty input is queried as well, since refreshSuggestions() compares with >=.
    m_minimumLength = qMax(0, length);
}

void AutoComplete::setSuggestionRendererStyleName(const QString &name)
{
    m_rendererStyleName = name;
    // An existing list is updated at once; otherwise suggestionList() applies the remembered name
    // when it creates one.
    if (m_list)
        m_list->setItemRendererStyleName(name);
}

// ---- list ------------------------------------------------------------------------------------------------

List *AutoComplete::suggestionList()
{
    if (!m_list) {
        auto *l = new List(this);
        l->hide();
        l->setAccessibleName(QStringLiteral("suggestions"));
        l->setStyleName(LIST_STYLE_NAME);
        l->ensureInitialized();
        // Set after the list's styling so the name given to this input wins.
        if (!m_rendererStyleName.isEmpty())
            l->setItemRendererStyleName(m_rendererStyleName);
        l->setDataProvider(m_suggestions);
        connect(l, &List::triggered, this, &AutoComplete::applySuggestion);
        m_list = l;
    }
    return m_list;
}

QStringList AutoComplete::suggestions() const
{
    QStringList out;
    if (!isListOpen())
        return out;
    for (const QVariant &v : m_suggestions->items())
        out.append(v.toString());
    return out;
}

bool AutoComplete::isListOpen() const
{
    return m_list && PopUpManager::isPopUp(m_list);
}

void AutoComplete::refreshSuggestions()
{
    // Set while applySuggestion() writes its text; that change must not look up suggestions again.
    if (m_applying)
        return;
    // Only typing opens the list: text set while the input is not being edited shows nothing.
    if (!isEnabled() || !isVisible() || !editor()->hasFocus()) {
        closeList();
        return;
    }
    const QString typed = text();
    const QStringList found = typed.size() >= m_minimumLength ? query(typed) : QStringList();
    if (found.isEmpty()) {
        closeList();
        return;
    }
    QList<QVariant> items;
    items.reserve(found.size());
    for (const QString &s : found)
        items.append(s);
    // Filled before opening, because positionList() takes the height from the list's size hint.
    m_suggestions->setItems(items);
    openList();
}

void AutoComplete::openList()
{
    List *l = suggestionList();
    if (!PopUpManager::isPopUp(l)) {
        // Sized before it is added, so the pop-up layer leaves its size to this input.
        l->resize(qMax(1, width()), qMax(1, l->height()));
        PopUpManager::addPopUp(l, false, false);
        if (!PopUpManager::isPopUp(l)) {
            // No stage to show it on.
            l->setParent(this);
            l->hide();
            return;
        }
    }
    positionList();
}

void AutoComplete::positionList()
{
    if (!isListOpen())
        return;
    QWidget *layer = m_list->parentWidget();
    const QPoint topLeft = layer->mapFromGlobal(mapToGlobal(QPoint(0, height())));
    // The width is set first, so the size hint is asked at the width the list will have.
    m_list->resize(width(), m_list->height());
    // In a layer 600 high with the input's lower edge at 500, a hint of 180 is cut to 100; below
    // the layer the room is 0, not negative.
    const int room = qMax(0, layer->height() - topLeft.y());
    const int h = qMin(m_list->sizeHint().height(), room);
    m_list->setGeometry(topLeft.x(), topLeft.y(), width(), h);
    m_list->raise();
}

void AutoComplete::closeList()
{
    // Several events can ask to close in a row; only the first finds an open list.
    if (!isListOpen())
        return;
    PopUpManager::removePopUp(m_list);
    m_list->hide();
    m_suggestions->clear();
    // Kept for the next suggestions, as a hidden child of this input. Taken back once the current event is
    // over: a list closed because its window is going away (the focus leaves while the window closes) must
    // not be moved into that window's focus chain while Qt dismantles it.
    QTimer::singleShot(0, this, [this] {
        // Checked again because new typing may have reopened the list before this runs, and it
        // must then stay in the pop-up layer.
        if (m_list && !isListOpen() && m_list->parentWidget() != this) {
            m_list->setParent(this);
            m_list->hide();
        }
    });
}

void AutoComplete::applySuggestion(int index)
{
    if (index < 0 || index >= m_suggestions->size())
        return;
    // Copied out first, as closeList() clears the collection.
    const QString text = m_suggestions->at(index).toString();
    {
        QScopedValueRollback guard(m_applying, true);
        setText(text);
    }
    closeList();
}

// ---- events ----------------------------------------------------------------------------------------------

bool AutoComplete::eventFilter(QObject *watched, QEvent *e)
{
    // Escape is consumed only while the list is open; otherwise it reaches TextInput as usual.
    if (watched == editor() && e->type() == QEvent::KeyPress && isListOpen()) {
        if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            closeList();
            return true;
        }
    }
    return TextInput::eventFilter(watched, e);
}

void AutoComplete::changeEvent(QEvent *e)
{
    TextInput::changeEvent(e);
    if (e->type() == QEvent::EnabledChange && !isEnabled())
        closeList();
}

void AutoComplete::hideEvent(QHideEvent *e)
{
    TextInput::hideEvent(e);
    // As a child of the pop-up layer the open list would not disappear along with this input.
    closeList();
}

void AutoComplete::moveEvent(QMoveEvent *e)
{
    TextInput::moveEvent(e);
    // The open list has another parent, so it does not move with the input by itself.
    positionList();
}

void AutoComplete::resizeEvent(QResizeEvent *e)
{
    TextInput::resizeEvent(e);
    positionList();
}
