#include "toolkit/row_direction_delegate.h"

namespace toolkit {

void RowDirectionDelegate::initStyleOption(QStyleOptionViewItem* option,
                                           const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The style turns a row's alignment to the right with its direction.
  option->direction = option->text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

}  // namespace toolkit
