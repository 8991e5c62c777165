/*
 * Locates the sheet that carries a page within its signature, then derives from that place how far
 * its pages creep toward the fold; asBound swaps a sheet side's two pages for a book bound on the
 * right.
 */
#include "booklet/binding.h"

#include <algorithm>

#include "booklet/book.h"
#include "booklet/signatures.h"

namespace booklet {

SheetInSignature sheetInSignature(long long page, long long totalPages, int sheetsPerSignature) {
  const Signature signature = signatureOf(page, totalPages, sheetsPerSignature);
  const long long size = sheetsPerSignature > 0
                             ? static_cast<long long>(kPagesPerSheet) * sheetsPerSignature
                             : totalPages;
  const long long inSignature = page - signature.firstPage + 1;  // from 1
  // Pages 1, 2, n − 1 and n of a signature of n pages share its outermost sheet.
  const long long fromOutside = std::min(inSignature, signature.pageCount + 1 - inSignature);
  // For a 16-page signature, page 15 gives fromOutside = min(15, 2) = 2, so sheet (2 − 1) / 2 = 0,
  // the outermost of 16 / 4 = 4 sheets.
  return {size > 0 ? (signature.firstPage - 1) / size : 0, std::max(0LL, (fromOutside - 1) / 2),
          std::max(1LL, signature.pageCount / kPagesPerSheet)};
}

double creepOf(const Binding& binding, const SheetInSignature& sheet) {
  if (sheet.sheets <= 1) return 0;
  // With 1 mm creep and 4 sheets, sheet 3, the innermost, moves 1 · 3 / 3 = 1 mm.
  return binding.creepMm * static_cast<double>(sheet.index) / static_cast<double>(sheet.sheets - 1);
}

SheetSidePages asBound(const SheetSidePages& pages, const Binding& binding) {
  if (binding.boundEdge == BoundEdge::Left) return pages;
  return {pages.right, pages.left};
}

}  // namespace booklet
