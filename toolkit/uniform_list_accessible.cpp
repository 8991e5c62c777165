/*
 * Gives a UniformListView a list interface whose row children are made lazily. child() builds a
 * UniformListRow on first request, registers it and keeps its id by row number in rows_, so child,
 * indexOfChild, childAt and focusChild share one interface per row. Each row reads its name, rect
 * and state from the view through the model, and dropRows deletes every registered row.
 */
#include "toolkit/uniform_list_accessible.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

#include "toolkit/uniform_list_view.h"

namespace {

// One row of the list, named by its text. It holds no widget of its own.
class UniformListRow : public QAccessibleInterface {
 public:
  UniformListRow(UniformListView* view, int row) : view_(view), row_(row) {}

  // A row is valid only while the view lives, has a model, and the row number is below the root's
  // current row count. A held row whose row was removed turns invalid rather than reading past the
  // end.
  bool isValid() const override { return view_ && view_->model() && row_ < rowCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  // Only the name is answered: the model's display data for the row, as a string.
  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name || !isValid()) return {};
    return view_->model()->data(index()).toString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  // visualRect is in viewport coordinates; the top-left is mapped to global screen coordinates, as
  // accessibility expects.
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect shown = view_->visualRect(index());
    return QRect(view_->viewport()->mapToGlobal(shown.topLeft()), shown.size());
  }

  QAccessible::Role role() const override { return QAccessible::ListItem; }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    state.selectable = true;
    state.focusable = true;
    state.selected = view_->selectionModel() && view_->selectionModel()->isSelected(index());
    state.focused = view_->hasFocus() && view_->currentIndex() == index();
    // A row scrolled out of the viewport reports offscreen and also invisible, as does every row
    // while the view is hidden.
    state.offscreen = !view_->viewport()->rect().intersects(view_->visualRect(index()));
    state.invisible = state.offscreen || !view_->isVisible();
    return state;
  }

 private:
  int rowCount() const { return view_->model()->rowCount(view_->rootIndex()); }
  QModelIndex index() const { return view_->model()->index(row_, 0, view_->rootIndex()); }

  QPointer<UniformListView> view_;
  const int row_;
};

QAccessibleInterface* uniformListFactory(const QString& className, QObject* object) {
  if (className != QLatin1String("UniformListView")) return nullptr;
  auto* view = qobject_cast<UniformListView*>(object);
  return view ? new UniformListAccessible(view) : nullptr;
}

}  // namespace

UniformListAccessible::UniformListAccessible(UniformListView* view)
    : QAccessibleWidget(view, QAccessible::List) {}

UniformListAccessible::~UniformListAccessible() { dropRows(); }

void UniformListAccessible::install() {
  // The static initializer runs the lambda once, so each view's constructor can call install
  // without adding the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(uniformListFactory);
    return true;
  }();
  (void)installed;
}

UniformListView* UniformListAccessible::view() const {
  return static_cast<UniformListView*>(widget());
}

int UniformListAccessible::childCount() const {
  const UniformListView* list = view();
  return list->model() ? list->model()->rowCount(list->rootIndex()) : 0;
}

QAccessibleInterface* UniformListAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  if (const auto found = rows_.constFind(index); found != rows_.constEnd()) {
    return QAccessible::accessibleInterface(*found);
  }
  auto* row = new UniformListRow(view(), index);
  // The registry owns the row from here; rows_ keeps only its id, which dropRows uses to delete
  // it.
  rows_.insert(index, QAccessible::registerAccessibleInterface(row));
  return row;
}

int UniformListAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it) {
    // A linear search over the rows handed out so far, so its cost follows what readers asked for,
    // not the model's size.
    if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
  }
  return -1;
}

QAccessibleInterface* UniformListAccessible::childAt(int x, int y) const {
  const UniformListView* list = view();
  // x and y are global screen coordinates. Mapped into the viewport, a point outside it or below
  // the last row gives no child.
  const QModelIndex index = list->indexAt(list->viewport()->mapFromGlobal(QPoint(x, y)));
  return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* UniformListAccessible::focusChild() const {
  const UniformListView* list = view();
  if (!list->hasFocus() || !list->currentIndex().isValid()) return nullptr;
  return child(list->currentIndex().row());
}

void UniformListAccessible::dropRows() {
  const QHash<int, QAccessible::Id> handedOut = std::exchange(rows_, {});
  for (const QAccessible::Id id : handedOut) QAccessible::deleteAccessibleInterface(id);
}
