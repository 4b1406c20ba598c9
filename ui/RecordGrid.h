#pragma once

#include <QTableView>

// A grid over a query model that reads its rows in portions: Ctrl+End reads
// the rest first, so that it lands on the last row of the result and not on
// the last row read so far.
class RecordGrid : public QTableView {
public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};
