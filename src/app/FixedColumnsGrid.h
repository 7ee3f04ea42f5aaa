#pragma once

#include <QTableWidget>

class QTableView;

namespace kv4100 {

// A string grid whose leading columns are fixed, as in a spreadsheet: they stay in view when the
// grid scrolls sideways and are never part of the selection. A second view over the same cells
// shows them on top of the grid's left edge, painted like the header; a double click on it
// counts as a double click on the grid, and so do Enter and F2 on the current row.
class FixedColumnsGrid : public QTableWidget {
    Q_OBJECT

  public:
    explicit FixedColumnsGrid(QWidget* parent = nullptr);

    // Fixes columns 0 to count - 1; call once, after the form has made the columns.
    void SetFixedColumnCount(int count);
    int FixedColumnCount() const { return fixedCount_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  private:
    int FixedWidth() const;
    void PlaceFixedView();
    void FollowColumnWidth(int column, int oldWidth, int newWidth);

    QTableView* fixedView_ = nullptr;
    int fixedCount_ = 0;
};

}  // namespace kv4100
