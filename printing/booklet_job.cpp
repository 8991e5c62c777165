#include "printing/booklet_job.h"

#include <new>

#include "printing/losses.h"
#include "printing/printer.h"

namespace printing {

QStringList BookletJobResult::said() const {
  if (outcome == Outcome::Cancelled) return {};
  // What a document that was not made would have lost is no result: its reason alone is.
  if (!done()) return {reason};
  QStringList sentences = losses;
  if (!note.isEmpty()) sentences << note;
  return sentences;
}

BookletJob::BookletJob(booklet::Book book, const booklet::BookletChoice& choice, PrintFont font)
    : book_(std::move(book)),
      pages_(booklet::sheetSidesToPrint(book_.pageCount(), choice)),
      binding_(choice.binding),
      font_(std::move(font)) {}

BookletJobResult BookletJob::run(Printer& printer,
                                 const std::function<void(int, int)>& progress) {
  BookletJobResult result;
  result.sheetSides = int(pages_.size());
  bool changed = false;
  bool outOfMemory = false;
  bool made = false;
  try {
    made = printBooklet(
        printer, book_, pages_, font_,
        [&](int done, int total) {
          if (progress) progress(done, total);
          // Pages are read from the book file as they print, a few sheet sides at a time: a
          // file saved meanwhile would mix two books in one document. It is looked at before
          // each read and once more before the document is handed over.
          if (std::size_t(done) % kSheetSidesPerRead == 0 || done == total) {
            changed = book_.changedOnDisk();
          }
          return !cancelled_ && !changed;
        },
        binding_);
  } catch (const std::bad_alloc&) {
    // On either thread of the document: the job fails, and the program goes on.
    printer.KillDoc();
    outOfMemory = true;
  }
  result.losses = lossesOf(printer);
  if (made) {
    result.outcome = BookletJobResult::Outcome::Done;
    result.sheetSidesSent = result.sheetSides;
    result.note = printer.statusNote();
  } else if (outOfMemory) {
    result.outcome = BookletJobResult::Outcome::Failed;
    result.reason = QStringLiteral("there is not enough memory to make the booklet");
  } else if (changed) {
    result.outcome = BookletJobResult::Outcome::BookChanged;
    result.reason =
        QStringLiteral("\"%1\" changed while its booklet was made; the booklet was abandoned")
            .arg(QString::fromStdString(book_.bookFilePath()));
  } else if (cancelled_ && printer.errorString().isEmpty()) {
    result.outcome = BookletJobResult::Outcome::Cancelled;
  } else {
    result.outcome = BookletJobResult::Outcome::Failed;
    result.reason = printer.errorString();
  }
  return result;
}

}  // namespace printing
