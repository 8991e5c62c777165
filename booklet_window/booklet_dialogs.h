#pragma once

#include <QString>
#include <optional>

#include "booklet/duplex.h"

class QWidget;

// The booklet window's own modal dialogs, reached through this interface so that tests
// answer them without a modal loop.
class BookletDialogs {
 public:
  virtual ~BookletDialogs() = default;

  // Asks, between the two passes of a printer without duplex, whether to print the backs
  // now: steps says how to turn the stack, which a drawing for the printer's stacking shows.
  // reversed holds the "backs in reverse order" choice going in and the user's choice coming
  // out. Returns true for "Print the Backs".
  virtual bool askToPrintBacks(QWidget* parent, const QString& steps, booklet::Stacking stacking,
                               bool& reversed) = 0;

  // Shows the save dialog for a PDF, the proposed file chosen; returns the file to write,
  // or nothing when the dialog was cancelled.
  virtual std::optional<QString> chooseFileToSave(QWidget* parent, const QString& proposed) = 0;
};

// The real dialogs of the toolkit.
class QtBookletDialogs : public BookletDialogs {
 public:
  bool askToPrintBacks(QWidget* parent, const QString& steps, booklet::Stacking stacking,
                       bool& reversed) override;
  std::optional<QString> chooseFileToSave(QWidget* parent, const QString& proposed) override;
};
