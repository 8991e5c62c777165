#pragma once

#include <QStyledItemDelegate>

namespace toolkit {

// Draws each row of a list in the direction of its first strong character, as the print
// sets it: a row in Hebrew or Arabic is ordered right to left and stands at the right edge.
//
//   list->setItemDelegate(new toolkit::RowDirectionDelegate(list));
class RowDirectionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace toolkit
