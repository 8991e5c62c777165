/*
 * Lists the book's entries as rows read from the book itself on each request; bookChanged only
 * resets the model so views ask again.
 */
#include "app/book_lines_model.h"

#include "booklet/book.h"
#include "textfile/entry_text.h"

BookLinesModel::BookLinesModel(const booklet::Book& book, QObject* parent)
    : QAbstractListModel(parent), book_(book) {}

int BookLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(book_.entryCount());
}

QVariant BookLinesModel::data(const QModelIndex& index, int role) const {
  // A row past the book's current count gets an empty value rather than an entry.
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  const booklet::Entry entry = book_.entry(index.row());
  return textfile::entryDisplayText(entry.text());
}

void BookLinesModel::bookChanged() {
  beginResetModel();
  endResetModel();
}
