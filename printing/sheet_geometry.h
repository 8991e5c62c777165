#pragma once

#include <optional>
#include <string>

#include "booklet/binding.h"
#include "printing/page_area.h"

namespace printing {

// The paper a sheet side is laid out on, in twips: the printable area's size and where the
// sheet folds, the middle of the paper, measured from the printable area's left edge.
struct SheetFrame {
  double width = 0;
  double height = 0;
  double fold = 0;
};

// Returns the frame of a page area.
SheetFrame frameOf(const PageArea& area);

// Where the two pages of a sheet side stand, each within its own half of the sheet: in
// twips from the printable area's left edge, on the sheet side as it is drawn before it is
// scaled. A page's text starts at its start and is cut at its edge; the inner margin, from
// the fold to the nearer of a page's start and edge, is the same on both pages.
//
// The right page's text starts 8750 twips from the printable area's left edge where that
// leaves an inner margin of 680 to 1440 twips (A4 and Letter keep it there), else at the
// nearer of the two; the left page's text starts 250 twips from that edge. Where a half of
// the paper cannot hold a column as wide as Letter's left one (61 characters of the print
// font) beside those margins, or the printable area is not as tall as the 36 rows, the whole
// sheet side is scaled down until it can: scale is less than 1.
struct SheetGeometry {
  double scale = 1;
  double fold = 0;
  double innerMargin = 0;
  double leftStart = 0;
  double leftEdge = 0;
  double rightStart = 0;
  double rightEdge = 0;
  double height = 0;  // of the printable area, as drawn before it is scaled
};

// Lays a sheet side out on a frame, with the binding's gutter added to the inner margin.
SheetGeometry sheetGeometry(const SheetFrame& frame, const booklet::Binding& binding = {});

// Returns the geometry of a sheet whose pages move creepMm toward the fold: each page's text
// moves, its column keeping its width.
SheetGeometry withCreep(const SheetGeometry& geometry, double creepMm);

// Returns where the pages of a sheet side stand in a book of this binding: in one bound on
// the right the left page (the even one) takes the right column and the right page the left.
SheetGeometry asBound(const SheetGeometry& geometry, const booklet::Binding& binding);

// Why a binding cannot be drawn on a frame: which setting ("gutter" or "creep") and why, in
// words that can follow its name, the largest that fits among them.
struct BindingRefusal {
  std::string setting;
  std::string message;
};

// Returns why a binding cannot be drawn on a frame; nothing when it can.
std::optional<BindingRefusal> bindingRefusal(const SheetFrame& frame,
                                             const booklet::Binding& binding);

// Twips in a millimetre.
inline constexpr double kTwipsPerMm = 1440 / 25.4;

}  // namespace printing
