#pragma once

#include <optional>
#include <vector>

#include "booklet/binding.h"
#include "booklet/print_choice.h"

namespace booklet {

// Which sheet sides of a booklet to print: every one, or the fronts or the backs alone for
// the two passes of a printer that turns no sheet by itself.
enum class Sides { All, Fronts, Backs };

// What of a booklet one document holds, and how its sheets are drawn for the binder.
struct BookletChoice {
  Sides sides = Sides::All;
  bool reversed = false;
  std::optional<SheetRange> sheets;  // every sheet when absent
  int sheetsPerSignature = 0;
  Binding binding;
};

// Returns how many sheets a book of totalPages pages is printed on.
long long sheetCount(long long totalPages);

// Returns the page numbers whose sheet sides make up the book in print order, signature
// after signature, each as one booklet: pages b + 1 … b + n/2 of the signature that spans
// b + 1 … b + n (1 … T/2 for one booklet). Fronts (odd pages) or backs (even) are kept when
// asked, and the whole stack reversed when asked.
std::vector<long long> sheetSideOrder(long long totalPages, Sides sides, bool reversed,
                                      int sheetsPerSignature = 0);

// Returns the pages whose sheet sides the choice prints, in print order. Sheets are counted
// in the order the whole booklet prints them, each a front and the back that follows it, so
// a range of sheets and the two passes of a printer without duplex agree on what sheet 3 is.
std::vector<long long> sheetSidesToPrint(long long totalPages, const BookletChoice& choice);

}  // namespace booklet
