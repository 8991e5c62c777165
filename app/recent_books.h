#pragma once

#include <QString>
#include <QStringList>

// The books opened last, newest first, kept in the program's settings (the standard place
// of the user's configuration) so that they outlive the program. Each call reads and writes
// the settings afresh, so two running programs do not undo each other's entries.
//
//   RecentBooks recent;
//   recent.add(path);                 // path moves to the front, the ninth falls off
//   for (const QString& book : recent.books()) ...
class RecentBooks {
 public:
  static constexpr int kMostBooks = 8;

  QStringList books() const;

  // Puts the book first, once; the list keeps the newest kMostBooks.
  void add(const QString& path);

  // Takes the book off the list.
  void remove(const QString& path);
};
