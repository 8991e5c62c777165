#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

#include "booklet/book.h"
#include "booklet/print_order.h"
#include "printing/document_job.h"
#include "printing/sheet_printing.h"

namespace printing {

class Printer;

// One booklet, made into one document: the book as it was laid out when the job was made,
// the sheet sides the choice asks for, in print order. foliora-print, Print Booklet and Save
// as PDF all make their documents through it, so each says the same of the outcome. The book
// is the job's own copy: the window's may be laid out again while the job runs, and a book
// file changed meanwhile abandons the job instead of mixing two books in one document.
//
//   printing::BookletJob job(book, choice);
//   const auto result = job.run(printer, [](int done, int total) { … });   // any thread
//   job.cancel();                                                          // from another
class BookletJob : public DocumentJob {
 public:
  BookletJob(booklet::Book book, const booklet::BookletChoice& choice, PrintFont font = {});

  // The pages whose sheet sides the document holds, in print order.
  const std::vector<long long>& pages() const { return pages_; }
  const booklet::Book& book() const { return book_; }

  // Makes the document in the printer and hands it over, or abandons it. progress(done,
  // total), when given, runs before each sheet side on the thread that runs the job.
  BookletJobResult run(Printer& printer,
                       const std::function<void(int done, int total)>& progress = {}) override;
  int sheetSides() const override { return int(pages_.size()); }

  // Stops a running job before its next sheet side; safe from any thread.
  void cancel() override { cancelled_ = true; }

 private:
  booklet::Book book_;
  std::vector<long long> pages_;
  booklet::Binding binding_;
  PrintFont font_;
  std::atomic<bool> cancelled_ = false;
};

}  // namespace printing
