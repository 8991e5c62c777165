#pragma once

namespace booklet {

// A thick book folds as signatures: booklets of a few sheets each, folded one by one and
// stacked. With S sheets per signature, pages 1 … T are cut from page 1 into signatures of
// 4·S pages; the last one takes the pages that are left, a multiple of four when T is.
// Page P of the signature that spans pages b + 1 … b + n shares its sheet side with page
// b + n + 1 − (P − b). S = 0 makes the whole book one booklet: P beside T + 1 − P.
//
//   signatureOf(7, 100, 5)    // {1, 20}: pages 1 … 20 fold together
//   partnerPage(1, 100, 5)    // 20
//   signatureCount(100, 5)    // 5
//
// A page outside 1 … T belongs to no signature; it is given the whole book, as with S = 0.
// A negative S counts as 0.

// The pages firstPage … firstPage + pageCount − 1 that are folded together.
struct Signature {
  long long firstPage;
  long long pageCount;
};

// Returns the signature that holds a page of a book of totalPages pages.
Signature signatureOf(long long page, long long totalPages, int sheetsPerSignature);

// Returns the page that shares a sheet side with the given page.
long long partnerPage(long long page, long long totalPages, int sheetsPerSignature);

// The two pages of one sheet side as they stand on it: the even page on the left.
struct SheetSidePages {
  long long left;
  long long right;
};

// Returns the pages of the sheet side that holds the given page.
SheetSidePages sheetSidePages(long long page, long long totalPages, int sheetsPerSignature);

// Returns how many signatures a book of totalPages pages makes (0 for an empty book).
long long signatureCount(long long totalPages, int sheetsPerSignature);

// The largest number of sheets per signature that is taken.
inline constexpr int kMaxSheetsPerSignature = 1000;

}  // namespace booklet
