/*
 * Keeps the leading columns of a table in view by laying a second view of the same model over its
 * left edge. SetFixedColumnCount() creates that view, swaps in a selection model that trims the
 * fixed columns away, and ties row heights, column widths and vertical scrolling together.
 * PlaceFixedView() then refits the overlay whenever the grid's geometry or a fixed column's width
 * changes, while moveCursor() and scrollTo() keep the current cell from ending up beneath it.
 */
#include "app/FixedColumnsGrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace kv4100 {

namespace {

// Keeps the fixed columns out of every selection, whether made by mouse, keyboard or code.
class SelectionRightOfFixedColumns : public QItemSelectionModel {
  public:
    SelectionRightOfFixedColumns(QAbstractItemModel* model, int fixedCount, QObject* parent)
        : QItemSelectionModel(model, parent), fixedCount_(fixedCount) {}

    using QItemSelectionModel::select;
    // Rows is worked out here and its flag dropped, because the base class would widen the
    // selection to column 0 again. With 2 fixed columns of 6, selecting cell (4, 3) by rows gives
    // columns 2 to 5 of row 4. Without Rows, a range over columns 0 to 3 shrinks to 2 to 3, and
    // one over 0 to 1 disappears.
    void select(const QItemSelection& selection, SelectionFlags command) override {
        const int lastColumn = model()->columnCount() - 1;
        QItemSelection trimmed;
        for (const QItemSelectionRange& range : selection) {
            const int from = std::max(command & Rows ? 0 : range.left(), fixedCount_);
            const int to = command & Rows ? lastColumn : range.right();
            if (from <= to) {
                trimmed.select(model()->index(range.top(), from, range.parent()),
                               model()->index(range.bottom(), to, range.parent()));
            }
        }
        // Passed on even when nothing is left of the selection, so that a Clear in the command
        // still takes effect.
        QItemSelectionModel::select(trimmed, command & ~Rows);
    }

  private:
    int fixedCount_;
};

}  // namespace

FixedColumnsGrid::FixedColumnsGrid(QWidget* parent) : QTableWidget(parent) {}

void FixedColumnsGrid::SetFixedColumnCount(int count) {
    if (fixedView_ || count <= 0) {
        return;
    }
    fixedCount_ = count;
    QItemSelectionModel* formerSelection = selectionModel();
    auto* selection = new SelectionRightOfFixedColumns(model(), count, this);
    setSelectionModel(selection);
    // setSelectionModel() does not delete the model it replaces. It may go only after the swap, as
    // the grid uses it until then.
    delete formerSelection;
    // The table widget tied its selection signals to the selection model it was made with.
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &QTableWidget::itemSelectionChanged);
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Either item is null where the cell has none or the index is invalid, so
                // receivers have to allow for that.
                emit currentItemChanged(itemFromIndex(current), itemFromIndex(previous));
                emit currentCellChanged(current.row(), current.column(), previous.row(),
                                        previous.column());
            });

    fixedView_ = new QTableView(this);
    fixedView_->setObjectName(objectName() + QStringLiteral("Fixed"));
    fixedView_->setModel(model());
    fixedView_->setFocusPolicy(Qt::NoFocus);
    fixedView_->setSelectionMode(QAbstractItemView::NoSelection);
    fixedView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fixedView_->setFrameShape(QFrame::NoFrame);
    fixedView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixedView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bars below exchange raw values, so both views must count in the same unit: 3
    // means three rows in one mode and three pixels in the other.
    fixedView_->setVerticalScrollMode(verticalScrollMode());
    fixedView_->verticalHeader()->hide();
    fixedView_->verticalHeader()->setMinimumSectionSize(verticalHeader()->minimumSectionSize());
    fixedView_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    fixedView_->horizontalHeader()->setHighlightSections(false);
    fixedView_->horizontalHeader()->setSectionsClickable(false);
    // Fixed cells look like the header, as in a spreadsheet.
    QPalette palette = fixedView_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    fixedView_->setPalette(palette);
    // The overlay shares the whole model, so the columns that scroll have to be hidden in it. The
    // loop reaches only columns that exist by now, which is why they must be made before this
    // call.
    for (int column = 0; column < columnCount(); ++column) {
        fixedView_->setColumnHidden(column, column >= count);
        fixedView_->setColumnWidth(column, columnWidth(column));
    }
    // The grid shifts by pixels sideways, so a column scrolls out from under the fixed ones
    // smoothly instead of jumping past them.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            &FixedColumnsGrid::FollowColumnWidth);
    connect(verticalHeader(), &QHeaderView::sectionResized, fixedView_,
            [this](int row, int, int height) { fixedView_->setRowHeight(row, height); });
    // The two bars drive each other without looping, since valueChanged is emitted only when the
    // value really changes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, fixedView_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(fixedView_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(fixedView_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        emit cellDoubleClicked(index.row(), index.column());
    });

    viewport()->stackUnder(fixedView_);
    fixedView_->show();
    PlaceFixedView();
}

int FixedColumnsGrid::FixedWidth() const {
    int width = 0;
    for (int column = 0; column < fixedCount_ && column < columnCount(); ++column) {
        width += columnWidth(column);
    }
    return width;
}

void FixedColumnsGrid::PlaceFixedView() {
    if (!fixedView_) {
        return;
    }
    // A hidden header takes no height. With a frame of 1, a header of 24 and a viewport of 300,
    // the overlay starts at (1, 1) and is 324 high. Its left edge meets column 0 only while the
    // grid's own vertical header is hidden.
    const int headerHeight = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    fixedView_->horizontalHeader()->setFixedHeight(headerHeight);
    fixedView_->setGeometry(frameWidth(), frameWidth(), FixedWidth(),
                            viewport()->height() + headerHeight);
    fixedView_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

// Connected only after fixedView_ was made, so the pointer needs no test here.
void FixedColumnsGrid::FollowColumnWidth(int column, int, int newWidth) {
    if (column < fixedCount_) {
        fixedView_->setColumnWidth(column, newWidth);
        PlaceFixedView();
    }
}

void FixedColumnsGrid::keyPressEvent(QKeyEvent* event) {
    const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_F2;
    // Enter on the keypad carries KeypadModifier, which is masked out so that it counts like
    // Return. With Shift, Ctrl or Alt held, or without a current cell, the key goes to the base
    // class.
    if (opens && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        currentIndex().isValid()) {
        emit cellDoubleClicked(currentRow(), currentColumn());
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void FixedColumnsGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    PlaceFixedView();
}

void FixedColumnsGrid::updateGeometries() {
    QTableWidget::updateGeometries();
    PlaceFixedView();
}

QModelIndex FixedColumnsGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex moved = QTableWidget::moveCursor(action, modifiers);
    // A move into the fixed columns ends on the first free one of the same row: with 2 fixed, a
    // move to column 0 gives column 2. If every column is fixed there is none to turn to, and the
    // base class's answer stands.
    if (!fixedView_ || !moved.isValid() || moved.column() >= fixedCount_ ||
        fixedCount_ >= columnCount()) {
        return moved;
    }
    return model()->index(moved.row(), fixedCount_, moved.parent());
}

void FixedColumnsGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!fixedView_ || !index.isValid()) {
        QTableWidget::scrollTo(index, hint);
        return;
    }
    const int sideways = horizontalScrollBar()->value();
    QTableWidget::scrollTo(index, hint);
    if (index.column() < fixedCount_) {
        horizontalScrollBar()->setValue(sideways);  // a fixed cell is always in view
    } else if (columnViewportPosition(index.column()) < FixedWidth()) {
        // The base class takes a column under the overlay for visible. With 140 pixels fixed, a
        // column starting at 300 and the bar at 250, it would sit at 50; the bar goes to 300 - 140
        // = 160, which puts it right beside the overlay. This needs the scrolling by pixels set
        // above.
        horizontalScrollBar()->setValue(horizontalHeader()->sectionPosition(index.column()) -
                                        FixedWidth());
    }
}

}  // namespace kv4100
