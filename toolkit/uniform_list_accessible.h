#pragma once

#include <QAccessibleWidget>
#include <QHash>

class UniformListView;

// What a screen reader sees of a UniformListView: a list whose children are its rows, each
// named by its text, as the toolkit's own list views show theirs. A row's object is made
// only when a reader asks for that row, so a list of millions of rows costs nothing until
// then; the rows handed out are dropped when the list's model is reset.
class UniformListAccessible : public QAccessibleWidget {
 public:
  explicit UniformListAccessible(UniformListView* view);
  ~UniformListAccessible() override;

  // Makes screen readers see every UniformListView through this class.
  static void install();

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

  // Forgets the rows handed out: they stood for rows of the model before its reset.
  void dropRows();

 private:
  UniformListView* view() const;

  mutable QHash<int, QAccessible::Id> rows_;
};
