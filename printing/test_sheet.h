#pragma once

#include <QString>
#include <atomic>
#include <optional>
#include <vector>

#include "booklet/duplex.h"
#include "booklet/print_order.h"
#include "printing/document_job.h"

namespace printing {

class Printer;

// One side of a test sheet: which sheet, whether it is the back, and the two page numbers it
// stands for, left and right, as on the first sheets of an eight-page booklet.
struct TestSheetSide {
  int sheet = 1;
  bool back = false;
  int leftPage = 0;
  int rightPage = 0;

  bool operator==(const TestSheetSide&) const = default;
};

// The sides of a test sheet in print order. Printed on both sides at once, the front and the
// back of one sheet; in two passes, the fronts or the backs of two sheets, so that the order
// of the backs pass shows as well (reversed when asked).
std::vector<TestSheetSide> testSheetSides(booklet::Sides sides, bool reversed);

// Prints the sides, one page each, and ends the document: on each, per page, a large arrow
// that points to the top of the page, its page number and "front" or "back", the fold line
// between the pages, and at the foot `settings` and what to change when a back comes out
// upside down. Returns false when the printer failed, after abandoning the document.
bool printTestSheet(Printer& printer, const std::vector<TestSheetSide>& sides,
                    const QString& settings);

// The settings a test sheet is printed with, in the words its foot shows: "the fronts pass,
// last one first", "two-sided on the long edge, backs turned". edge is the one asked of a
// printer that prints both sides; nothing for a file or a pass.
QString testSheetSettings(booklet::Sides sides, bool reversed, std::optional<booklet::Edge> edge,
                          bool turnBacks);

// A test sheet as a job the booklet window runs off its thread.
class TestSheetJob : public DocumentJob {
 public:
  TestSheetJob(std::vector<TestSheetSide> sides, QString settings)
      : sides_(std::move(sides)), settings_(std::move(settings)) {}

  const std::vector<TestSheetSide>& sides() const { return sides_; }
  const QString& settings() const { return settings_; }
  int sheetSides() const override { return int(sides_.size()); }
  BookletJobResult run(Printer& printer,
                       const std::function<void(int done, int total)>& progress = {}) override;
  void cancel() override { cancelled_ = true; }

 private:
  std::vector<TestSheetSide> sides_;
  QString settings_;
  std::atomic<bool> cancelled_ = false;
};

}  // namespace printing
