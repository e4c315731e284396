#pragma once

#include <QList>
#include <QPointer>

class Model;
class ScrollContainer;
class TextEditorBase;

// The ordered chain of a page's text inputs that the keyboard's return key walks. With a container, moving to
// an input further down scrolls the container so that the input's field shows with a grid unit to spare.
class FocusController
{
public:
    explicit FocusController(ScrollContainer *con = nullptr);

    void add(TextEditorBase *target);
    // Moves the focus from `current` to the next input of the chain; past the last one the focus is only
    // taken away. An input outside the chain counts as standing before the first.
    void next(TextEditorBase *current);

    QList<QPointer<TextEditorBase>> targets;
    QPointer<ScrollContainer> con;
    Model *model = nullptr;
};
