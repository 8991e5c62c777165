#pragma once

#include <QString>
#include <vector>

#include "booklet/print_order.h"

namespace printing {

class PdfPrinter;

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
bool printTestSheet(PdfPrinter& printer, const std::vector<TestSheetSide>& sides,
                    const QString& settings);

}  // namespace printing
