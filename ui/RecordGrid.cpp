/*
 * Overrides cursor movement so Ctrl+End drains every pending fetch before the table moves.
 */
#include "ui/RecordGrid.h"

QModelIndex RecordGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction == MoveEnd && modifiers.testFlag(Qt::ControlModifier) && model()) {
        while (model()->canFetchMore(rootIndex()))
            model()->fetchMore(rootIndex());
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}
