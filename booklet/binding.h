#pragma once

#include "booklet/signatures.h"

namespace booklet {

// The edge of the closed book its sheets are bound on. A book bound on the right opens
// from the right, as books of right-to-left scripts do: on every sheet side its two pages
// stand the other way round.
enum class BoundEdge { Left, Right };

// What a binder asks of a booklet's sheets beyond the order of its pages, all off by default.
struct Binding {
  double gutterMm = 0;  // added to the inner margin of every page
  double creepMm = 0;   // how far the innermost sheet of a signature moves toward the fold
  bool marks = false;   // fold lines in the margins and a collating mark on each signature
  BoundEdge boundEdge = BoundEdge::Left;

  bool operator==(const Binding&) const = default;
};

// Where a sheet lies in its signature: sheet `index` of `sheets`, 0 the outermost, in
// signature `signature` (from 0).
struct SheetInSignature {
  long long signature = 0;
  long long index = 0;
  long long sheets = 1;
};

// Returns where the sheet that carries a page lies, by the signature rule of
// booklet/signatures.h (S = 0: the whole book one signature).
SheetInSignature sheetInSignature(long long page, long long totalPages, int sheetsPerSignature);

// Returns how far a sheet's pages move toward the fold, in millimetres: creep · k / (n − 1)
// for sheet k of a signature of n sheets, nothing in a signature of one sheet.
double creepOf(const Binding& binding, const SheetInSignature& sheet);

// Returns the pages of a sheet side as they stand on it in a book of this binding: the
// even page on the left, or on the right in a book bound on the right.
SheetSidePages asBound(const SheetSidePages& pages, const Binding& binding);

}  // namespace booklet
