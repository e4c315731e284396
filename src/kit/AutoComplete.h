#pragma once

#include "kit/TextInput.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class List;
class ListCollectionBase;
class VariantListCollection;

// A text input that offers suggestions while the user types: once the typed text has at least
// minimumAutoCompleteLength() characters, the source is asked for suggestions, and while there are any they
// are shown in a List in a non-modal pop-up just below the input (as wide as the input, as high as its rows
// up to the room below it). Touches outside the input and the list still reach the screen (and close the
// list). Suggestions follow each keystroke; only typing into the focused input opens the list, not setText().
//
// A tap on a suggestion sets it as the text (emitting `changed` when that differs from the text typed),
// closes the list and keeps the focus in the input. Escape, the input losing the focus, hiding or disabling
// it close the list as well.
class AutoComplete : public TextInput
{
    Q_OBJECT
public:
    // The style name of the suggestion list, so the theme can style it apart from other lists.
    static inline const QString LIST_STYLE_NAME = QStringLiteral("kit-auto-complete-list");

    // Suggestions for the typed text, in the order they are shown.
    using SourceFunction = std::function<QStringList(const QString &typed)>;
    // Whether an item's text is a suggestion for the typed text.
    using MatchFunction = std::function<bool(const QString &itemText, const QString &typed)>;

    explicit AutoComplete(QWidget *parent = nullptr);
    ~AutoComplete() override;

    QString styleLookupKey() const override { return QStringLiteral("AutoComplete"); }

    void setSource(SourceFunction source);
    // Suggestions from a collection (each item's text is QVariant::toString()), in the collection's order,
    // filtered by `match` (defaultMatch() when none is given). Changes of the collection reach an open list.
    // The collection is not owned.
    void setSource(ListCollectionBase *items, MatchFunction match = {});
    // A source over fixed texts with the same filtering.
    static SourceFunction localSource(const QStringList &items, MatchFunction match = {});
    // The kit's rule: the item's text begins with the typed text, ignoring case.
    static bool defaultMatch(const QString &itemText, const QString &typed);

    // Typed characters (UTF-16 code units, as QString::size()) needed before suggestions show; 2 unless set.
    int minimumAutoCompleteLength() const { return m_minimumLength; }
    void setMinimumAutoCompleteLength(int length);

    // Style name of the suggestion rows.
    QString suggestionRendererStyleName() const { return m_rendererStyleName; }
    void setSuggestionRendererStyleName(const QString &name);

    // The suggestions on show (empty while the list is closed).
    QStringList suggestions() const;
    bool isListOpen() const;
    // The suggestion list (built on first use; it lives on the pop-up layer while open).
    List *suggestionList();
    void closeList();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void refreshSuggestions();
    void openList();
    void positionList();
    void applySuggestion(int index);
    QStringList query(const QString &typed) const;

    SourceFunction m_source;
    QPointer<ListCollectionBase> m_items;
    MatchFunction m_match;
    int m_minimumLength = 2;
    QString m_rendererStyleName;

    QPointer<List> m_list;
    VariantListCollection *m_suggestions = nullptr;
    bool m_applying = false;
};
