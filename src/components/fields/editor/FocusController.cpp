/*
 * Walks the return key through a page's inputs in the order they were added, scrolling when the
 * next field ends below the container's height.
 */
#include "components/fields/editor/FocusController.h"

#include "Model.h"
#include "components/fields/editor/FormField.h"
#include "kit/ScrollContainer.h"
#include "kit/TextEditorBase.h"

FocusController::FocusController(ScrollContainer *con) : con(con), model(&Model::getInstance()) {}

void FocusController::add(TextEditorBase *target)
{
    targets.append(target);
}

void FocusController::next(TextEditorBase *current)
{
    const int index = int(targets.indexOf(current)) + 1;
    if (index >= targets.size()) {
        if (current)
            current->clearFocus();
        return;
    }
    TextEditorBase *nextInput = targets.at(index);
    if (!nextInput)
        return;
    nextInput->setFocus(Qt::TabFocusReason);
    if (!con)
        return;
    const auto *field = qobject_cast<const FormField *>(nextInput->parentWidget());
    if (!field)
        return;
    // A field at 760 with height 100 ends at 860; in a container 800 high that scrolls to 60 plus
    // GRID_UNIT.
    const int bottom = field->positionInForm() + field->height();
    const int difference = bottom - con->height();
    if (difference > 0)
        con->scrollToPosition(0, difference + model->GRID_UNIT, 0.5);
}
