#pragma once

#include <QAbstractItemView>

// A list of rows that all have the height of the first, as wide as the view and cut at its
// edge. It keeps nothing for each row: where a row stands follows from its number, so a list
// of tens of millions of rows costs no more than one of ten. It scrolls a row at a time.
// Screen readers see it as a list of its rows (UniformListAccessible).
class UniformListView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit UniformListView(QWidget* parent = nullptr);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void setModel(QAbstractItemModel* model) override;

  // The height of every row, in pixels.
  int rowHeight() const;

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void paintEvent(QPaintEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  int rowCount() const;
  int rowsInView() const;
  int firstRowShown() const;
  QRect rowRect(int row) const;
};
