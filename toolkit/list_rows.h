#pragma once

#include <QStringList>

class QListWidget;

namespace toolkit {

// Returns the texts of a list's rows.
QStringList rowsOf(const QListWidget* list);

// Makes the list show the rows; a list that shows them already is left alone, selection
// and scroll position included.
void showRows(QListWidget* list, const QStringList& rows);

}  // namespace toolkit
