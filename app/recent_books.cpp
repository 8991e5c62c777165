/*
 * Keeps the recent-book list as one string list under one settings key: each call reads it afresh,
 * edits a copy and writes it back through store, which drops empty entries and trims the tail.
 */
#include "app/recent_books.h"

#include <QSettings>
#include <QVariant>

namespace {

const char kKey[] = "recentBooks";

void store(QStringList books) {
  books.removeAll(QString());
  while (books.size() > RecentBooks::kMostBooks) books.removeLast();
  QSettings().setValue(QLatin1String(kKey), books);
}

}  // namespace

QStringList RecentBooks::books() const {
  QStringList books = QSettings().value(QLatin1String(kKey)).toStringList();
  books.removeAll(QString());
  books.removeDuplicates();
  while (books.size() > kMostBooks) books.removeLast();
  return books;
}

void RecentBooks::add(const QString& path) {
  QStringList list = books();
  // Removing every copy before prepending keeps the path on the list only once.
  list.removeAll(path);
  list.prepend(path);
  store(list);
}

void RecentBooks::remove(const QString& path) {
  QStringList list = books();
  list.removeAll(path);
  store(list);
}
