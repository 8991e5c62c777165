#pragma once

#include <QAbstractListModel>

namespace booklet {
class Book;
}

// Shows the book line list of a book, each entry decoded only when a view asks for it,
// so that a book of any size is shown at once.
class BookLinesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit BookLinesModel(const booklet::Book& book, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Tells the views that the book was laid out again.
  void bookChanged();

 private:
  const booklet::Book& book_;
};
