#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace printing {

class Printer;

// What one document job came to: a booklet's, or a test sheet's.
struct BookletJobResult {
  enum class Outcome { Done, Cancelled, BookChanged, Failed };
  Outcome outcome = Outcome::Failed;
  int sheetSides = 0;       // how many the document was to hold
  int sheetSidesSent = 0;   // how many reached the printer or the file: all of them, or none
  QString reason;           // why it was abandoned, for BookChanged and Failed
  QStringList losses;       // what the document could not show as typed (printing/losses.h)
  QString note;             // what the printer says of a document it took, such as a pause

  bool done() const { return outcome == Outcome::Done; }

  // Says what the job came to in sentences without full stops, as both programs show it:
  // for a document made, what it could not show, then what the printer said of it; for one
  // abandoned, why. Nothing for a job that was cancelled, which the one who cancelled it knows.
  QStringList said() const;
};

// A document that can be made off the window's thread and cancelled from it: a booklet, or
// a test sheet. What it came to is told as a booklet job tells it.
class DocumentJob {
 public:
  virtual ~DocumentJob() = default;

  // How many sheet sides the document holds.
  virtual int sheetSides() const = 0;

  // Makes the document in the printer and hands it over, or abandons it. progress(done,
  // total), when given, runs before each sheet side on the thread that runs the job.
  virtual BookletJobResult run(Printer& printer,
                               const std::function<void(int done, int total)>& progress) = 0;

  // Stops a running job before its next sheet side; safe from any thread.
  virtual void cancel() = 0;
};

}  // namespace printing
