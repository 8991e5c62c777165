/*
 * Splits a book's pages into fixed-size blocks, one per signature, from which the partner page,
 * the sheet side and the signature count follow.
 */
#include "booklet/signatures.h"

#include <algorithm>

#include "booklet/book.h"

namespace booklet {
namespace {

long long pagesPerSignature(long long totalPages, int sheetsPerSignature) {
  // Zero or a negative S makes the whole book one signature.
  if (sheetsPerSignature <= 0) return totalPages;
  return static_cast<long long>(kPagesPerSheet) * sheetsPerSignature;
}

}  // namespace

Signature signatureOf(long long page, long long totalPages, int sheetsPerSignature) {
  const long long size = pagesPerSignature(totalPages, sheetsPerSignature);
  // size is 0 or less only when S is 0 and the book has no pages.
  if (page < 1 || page > totalPages || size <= 0) return {1, totalPages};
  // Page 27 with a size of 20 gives before = 20, so the signature starts at 21 and holds min(20, T
  // − 20) pages.
  const long long before = (page - 1) / size * size;
  return {before + 1, std::min(size, totalPages - before)};
}

long long partnerPage(long long page, long long totalPages, int sheetsPerSignature) {
  const Signature signature = signatureOf(page, totalPages, sheetsPerSignature);
  // In {1, 20}, page 1 gives 2 + 20 − 1 − 1 = 20.
  return 2 * signature.firstPage + signature.pageCount - 1 - page;
}

SheetSidePages sheetSidePages(long long page, long long totalPages, int sheetsPerSignature) {
  const long long partner = partnerPage(page, totalPages, sheetsPerSignature);
  if (page % 2 == 0) return {page, partner};
  return {partner, page};
}

long long signatureCount(long long totalPages, int sheetsPerSignature) {
  if (totalPages <= 0) return 0;
  const long long size = pagesPerSignature(totalPages, sheetsPerSignature);
  // Rounds up: 100 pages at 20 a signature give 5, and 101 give 6.
  return (totalPages + size - 1) / size;
}

}  // namespace booklet
