/*
 * Derives every row's place from its number. The vertical scroll bar, stepping one row at a time,
 * holds the first row shown, and the row height is the delegate's hint for row 0, at least one
 * font line. rowRect, indexAt, scrollTo and paintEvent compute from those two; updateGeometries
 * sets the scroll range from the row count, and model signals call it.
 */
#include "toolkit/uniform_list_view.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "toolkit/uniform_list_accessible.h"

UniformListView::UniformListView(QWidget* parent) : QAbstractItemView(parent) {
  setVerticalScrollMode(ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(SingleSelection);
  setEditTriggers(NoEditTriggers);
  UniformListAccessible::install();
}

void UniformListView::setModel(QAbstractItemModel* model) {
  QAbstractItemView::setModel(model);
  // A reset or a new row count changes only the scroll range.
  const auto rowsChanged = [this] { updateGeometries(); };
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    // The rows a screen reader was handed stand for the rows before the reset.
    if (QAccessible::isActive()) {
      if (auto* list =
              dynamic_cast<UniformListAccessible*>(QAccessible::queryAccessibleInterface(this))) {
        list->dropRows();
      }
      QAccessibleEvent changed(this, QAccessible::ObjectReorder);
      QAccessible::updateAccessibility(&changed);
    }
    updateGeometries();
  });
  connect(model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
  connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
  connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
  updateGeometries();
}

int UniformListView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int UniformListView::rowHeight() const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex first = model() ? model()->index(0, 0, rootIndex()) : QModelIndex();
  const int height = first.isValid() ? itemDelegate()->sizeHint(option, first).height() : 0;
  // An empty model or a short delegate hint still gets at least the font's line height, which
  // rowsInView, indexAt and paintEvent divide by.
  return std::max(height, fontMetrics().height());
}

// At least 1, so a viewport shorter than a row still pages and scrolls by one row.
int UniformListView::rowsInView() const { return std::max(1, viewport()->height() / rowHeight()); }

int UniformListView::firstRowShown() const { return verticalScrollBar()->value(); }

QRect UniformListView::rowRect(int row) const {
  // The top is computed in 64 bits and clamped to ±2^29, so a far-off row still yields a valid
  // QRect outside the viewport. For example, row 50,000,000 at 20 px is 10^9 px, and it is clamped
  // to 536,870,912.
  const long long top = static_cast<long long>(row - firstRowShown()) * rowHeight();
  const long long clamped = std::clamp<long long>(top, -(1 << 29), 1 << 29);
  return QRect(0, static_cast<int>(clamped), viewport()->width(), rowHeight());
}

QRect UniformListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.parent() != rootIndex()) return {};
  return rowRect(index.row());
}

void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int row = index.row();
  const int shown = rowsInView();
  int top = firstRowShown();
  // Example with 10 rows in view and row 37: PositionAtTop gives 37, PositionAtBottom 28,
  // PositionAtCenter 32. EnsureVisible moves only when 37 lies outside top..top+9.
  switch (hint) {
    case PositionAtTop:
      top = row;
      break;
    case PositionAtBottom:
      top = row - shown + 1;
      break;
    case PositionAtCenter:
      top = row - shown / 2;
      break;
    case EnsureVisible:
      if (row < top) top = row;
      if (row >= top + shown) top = row - shown + 1;
      break;
  }
  // The scroll bar clamps a negative or too-large top to its range, so hints near either end need
  // no check here.
  verticalScrollBar()->setValue(top);
}

QModelIndex UniformListView::indexAt(const QPoint& point) const {
  if (!model() || point.y() < 0 || !viewport()->rect().contains(point)) return {};
  // Integer division maps a y to a row: with 20 px rows and first row 100, y = 45 gives row 102.
  const long long row = firstRowShown() + point.y() / rowHeight();
  if (row >= rowCount()) return {};
  return model()->index(static_cast<int>(row), 0, rootIndex());
}

QModelIndex UniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
  const int count = rowCount();
  if (count == 0) return {};
  const int current = currentIndex().isValid() ? currentIndex().row() : 0;
  long long row = current;
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
      row = current - 1;
      break;
    case MoveDown:
    case MoveNext:
      row = current + 1;
      break;
    case MovePageUp:
      row = static_cast<long long>(current) - rowsInView();
      break;
    case MovePageDown:
      row = static_cast<long long>(current) + rowsInView();
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = count - 1;
      break;
    default:
      break;
  }
  // Every move is clamped to the list, so PageDown near the end lands on the last row and Up on
  // row 0 stays there.
  return model()->index(static_cast<int>(std::clamp<long long>(row, 0, count - 1)), 0, rootIndex());
}

int UniformListView::verticalOffset() const {
  const long long offset = static_cast<long long>(firstRowShown()) * rowHeight();
  return static_cast<int>(std::min<long long>(offset, std::numeric_limits<int>::max()));
}

void UniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  // Only the first and last rows the rectangle touches count. A rectangle ending below the last
  // row selects through to it, while one starting below it selects nothing.
  const QRect shown = rect.normalized().intersected(viewport()->rect());
  const QModelIndex top = indexAt(QPoint(0, shown.top()));
  QModelIndex bottom = indexAt(QPoint(0, shown.bottom()));
  if (!top.isValid()) return;
  if (!bottom.isValid()) bottom = model()->index(rowCount() - 1, 0, rootIndex());
  selectionModel()->select(QItemSelection(top, bottom), command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    region += rowRect(range.top()).united(rowRect(range.bottom()));
  }
  return region;
}

void UniformListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const int height = rowHeight();
  // Only rows meeting the damaged rectangle are painted. last is capped at the final row, so an
  // empty model gives last = -1 and nothing is painted.
  const int first = firstRowShown() + std::max(0, event->rect().top()) / height;
  const int last = std::min(rowCount() - 1, firstRowShown() + event->rect().bottom() / height);
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model()->index(row, 0, rootIndex());
    option.rect = rowRect(row);
    option.state = QStyle::State_Enabled;
    if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
    if (index == currentIndex() && hasFocus()) option.state |= QStyle::State_HasFocus;
    itemDelegate()->paint(&painter, option, index);
  }
}

void UniformListView::updateGeometries() {
  const int count = rowCount();
  // With 1000 rows and 25 in view, the range is 0..975, so the last page fills the view instead of
  // scrolling past the end.
  verticalScrollBar()->setRange(0, std::max(0, count - rowsInView()));
  verticalScrollBar()->setPageStep(rowsInView());
  verticalScrollBar()->setSingleStep(1);
  QAbstractItemView::updateGeometries();
  viewport()->update();
}

void UniformListView::scrollContentsBy(int, int) { viewport()->update(); }

void UniformListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  // A screen reader follows the focus from row to row.
  if (QAccessible::isActive() && current.isValid() && hasFocus()) {
    QAccessibleEvent focus(this, QAccessible::Focus);
    // The row number is given as the child index, which UniformListAccessible::child maps to that
    // row's interface.
    focus.setChild(current.row());
    QAccessible::updateAccessibility(&focus);
  }
}
