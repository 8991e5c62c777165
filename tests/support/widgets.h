#pragma once

#include <gtest/gtest.h>
#include <QListWidget>
#include <QStringList>
#include <QWidget>
#include <ostream>

#include "toolkit/list_rows.h"

namespace testsupport {

using toolkit::rowsOf;

// Finds a named child and fails the test when there is none.
template <class Widget>
Widget* child(const QObject* parent, const char* name) {
  auto* found = parent->findChild<Widget*>(QString::fromLatin1(name));
  if (!found) ADD_FAILURE() << "no child named " << name;
  return found;
}

}  // namespace testsupport

// Lets GoogleTest print texts of the toolkit in its failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}
