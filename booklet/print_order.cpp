/*
 * Lists the pages whose sheet sides print, in print order, using signatureOf. sheetSideOrder walks
 * the signatures, and sheetSidesToPrint filters its full unfiltered order by sheet range and side.
 */
#include "booklet/print_order.h"

#include <algorithm>

#include "booklet/book.h"
#include "booklet/signatures.h"

namespace booklet {

// Pages past a whole multiple of kPagesPerSheet are dropped by the integer division.
long long sheetCount(long long totalPages) { return totalPages / kPagesPerSheet; }

std::vector<long long> sheetSideOrder(long long totalPages, Sides sides, bool reversed,
                                      int sheetsPerSignature) {
  std::vector<long long> pages;
  for (long long first = 1; first <= totalPages;) {
    const Signature signature = signatureOf(first, totalPages, sheetsPerSignature);
    const long long firstPage = signature.firstPage;
    // Only the first half of each signature is listed, each page standing for the sheet side it
    // shares with its partner: the signature 1 … 20 gives pages 1 … 10.
    for (long long page = firstPage; page < firstPage + signature.pageCount / 2; ++page) {
      const bool front = page % 2 == 1;
      if (sides == Sides::All || (sides == Sides::Fronts) == front) pages.push_back(page);
    }
    first = firstPage + signature.pageCount;
  }
  if (reversed) std::reverse(pages.begin(), pages.end());
  return pages;
}

std::vector<long long> sheetSidesToPrint(long long totalPages, const BookletChoice& choice) {
  const std::vector<long long> all =
      sheetSideOrder(totalPages, Sides::All, false, choice.sheetsPerSignature);
  std::vector<long long> pages;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // In the full order, entries alternate front then back, so entries 2k and 2k + 1 belong to
    // sheet k + 1.
    const auto sheet = static_cast<long long>(i / 2 + 1);
    if (choice.sheets && (sheet < choice.sheets->first || sheet > choice.sheets->last)) continue;
    const bool front = i % 2 == 0;
    if (choice.sides == Sides::All || (choice.sides == Sides::Fronts) == front) {
      pages.push_back(all[i]);
    }
  }
  // Reversing after the range filter means sheets stay counted in forward print order.
  if (choice.reversed) std::reverse(pages.begin(), pages.end());
  return pages;
}

}  // namespace booklet
