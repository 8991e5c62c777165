#include "app/book_lines_model.h"

#include <algorithm>
#include <climits>

#include "booklet/book.h"
#include "textfile/entry_text.h"

BookLinesModel::BookLinesModel(const booklet::Book& book, QObject* parent)
    : QAbstractListModel(parent), book_(book) {}

int BookLinesModel::rowCount(const QModelIndex& parent) const {
  // A list view counts its rows in an int; a book of more entries shows its first ones.
  if (parent.isValid()) return 0;
  return static_cast<int>(std::min<long long>(book_.entryCount(), INT_MAX));
}

QVariant BookLinesModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  const booklet::Entry entry = book_.entry(index.row());
  return textfile::entryDisplayText(entry.text());
}

void BookLinesModel::bookChanged() {
  beginResetModel();
  endResetModel();
}
