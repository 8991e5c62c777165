#include "printing/sheet_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "booklet/numbers.h"

namespace printing {
namespace {

constexpr double kLeftStart = 250;    // the left column's place in the design
constexpr double kRightStart = 8750;  // the right column's
constexpr double kLeastInnerMargin = 680;
constexpr double kMostInnerMargin = 1440;
// The narrower column of Letter paper with quarter-inch margins, the smallest paper that is
// drawn as it is: 61 characters of Courier at 8.25 points.
constexpr double kLeastColumn = 6120;
// 36 rows 250 twips apart from 250 twips down, and the last row's own height.
constexpr double kRowsHeight = 9250;
// Text keeps as far from the fold as the left column stands from the printable edge.
constexpr double kFoldGap = 250;
// A gutter leaves each column at least an inch.
constexpr double kLeastColumnWithGutter = 1440;

double innerMarginAt(double fold) {
  return std::clamp(kRightStart - fold, kLeastInnerMargin, kMostInnerMargin);
}

// Whether a frame drawn at a scale leaves each page its column and the rows their height.
bool fits(const SheetFrame& frame, double scale) {
  const double fold = frame.fold / scale;
  const double margin = innerMarginAt(fold);
  return fold - margin - kLeftStart >= kLeastColumn &&
         frame.width / scale - fold - margin >= kLeastColumn && frame.height / scale >= kRowsHeight;
}

double scaleFor(const SheetFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0 || fits(frame, 1)) return 1;
  // Smaller scales leave more room, so the largest that fits is found by halving.
  double low = 0.01, high = 1;
  for (int step = 0; step < 40; ++step) {
    const double middle = (low + high) / 2;
    (fits(frame, middle) ? low : high) = middle;
  }
  return low;
}

// Rounded down, so that a width said to fit does.
std::string millimetres(double twips) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::max(0.0, std::floor(twips / kTwipsPerMm * 10) / 10));
  return text;
}

}  // namespace

SheetFrame frameOf(const PageArea& area) {
  constexpr double kTwipsPerPoint = 20;
  return {area.printableWidth() * kTwipsPerPoint,
          (area.height - area.top - area.bottom) * kTwipsPerPoint,
          (area.width / 2 - area.left) * kTwipsPerPoint};
}

SheetGeometry sheetGeometry(const SheetFrame& frame, const booklet::Binding& binding) {
  SheetGeometry geometry;
  geometry.scale = scaleFor(frame);
  geometry.fold = frame.fold / geometry.scale;
  geometry.height = frame.height / geometry.scale;
  geometry.innerMargin =
      innerMarginAt(geometry.fold) + binding.gutterMm * kTwipsPerMm / geometry.scale;
  geometry.leftStart = kLeftStart;
  geometry.leftEdge = geometry.fold - geometry.innerMargin;
  geometry.rightStart = geometry.fold + geometry.innerMargin;
  geometry.rightEdge = frame.width / geometry.scale;
  return geometry;
}

SheetGeometry withCreep(const SheetGeometry& geometry, double creepMm) {
  const double shift = creepMm * kTwipsPerMm / geometry.scale;
  SheetGeometry moved = geometry;
  moved.leftStart += shift;
  moved.leftEdge += shift;
  moved.rightStart -= shift;
  moved.rightEdge -= shift;
  return moved;
}

SheetGeometry asBound(const SheetGeometry& geometry, const booklet::Binding& binding) {
  if (binding.boundEdge == booklet::BoundEdge::Left) return geometry;
  SheetGeometry swapped = geometry;
  std::swap(swapped.leftStart, swapped.rightStart);
  std::swap(swapped.leftEdge, swapped.rightEdge);
  return swapped;
}

std::optional<BindingRefusal> bindingRefusal(const SheetFrame& frame,
                                             const booklet::Binding& binding) {
  const SheetGeometry plain = sheetGeometry(frame);
  const double column =
      std::min(plain.leftEdge - plain.leftStart, plain.rightEdge - plain.rightStart);
  // Millimetres are the paper's; the geometry's twips are those of the sheet before it is
  // scaled.
  const double gutter = binding.gutterMm * kTwipsPerMm;
  const double mostGutter = (column - kLeastColumnWithGutter) * plain.scale;
  if (gutter < 0 || gutter > mostGutter) {
    return BindingRefusal{"gutter", booklet::plainForm(binding.gutterMm) +
                                        " mm leaves a page less than an inch of column on this "
                                        "paper; the largest gutter that fits is " +
                                        millimetres(mostGutter) + " mm"};
  }
  const double mostCreep = (plain.innerMargin - kFoldGap) * plain.scale + gutter;
  if (binding.creepMm < 0 || binding.creepMm * kTwipsPerMm > mostCreep) {
    return BindingRefusal{"creep", booklet::plainForm(binding.creepMm) +
                                       " mm moves the innermost sheet's text past the fold's "
                                       "margin on this paper; the largest creep that fits is " +
                                       millimetres(mostCreep) + " mm"};
  }
  return std::nullopt;
}

}  // namespace printing
