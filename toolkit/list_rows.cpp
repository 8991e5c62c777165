/*
 * Reads a list's row texts and refills the list only when they differ.
 */
#include "toolkit/list_rows.h"

#include <QListWidget>

namespace toolkit {

QStringList rowsOf(const QListWidget* list) {
  QStringList rows;
  rows.reserve(list->count());
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

void showRows(QListWidget* list, const QStringList& rows) {
  // Clearing the list would drop its selection and scroll position.
  if (rowsOf(list) == rows) return;
  list->clear();
  list->addItems(rows);
}

}  // namespace toolkit
