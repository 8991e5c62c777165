#include "printing/row_measure.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "booklet/twips.h"
#include "printing/bidi_line.h"
#include "printing/pdf_printer.h"
#include "textfile/entry_text.h"

namespace printing {
namespace {

// A row that fits stays this far inside its column, so that rounding in the printer's own
// measure never finds it a hair too wide.
constexpr double kSlackTwips = 0.01;

// Lines whose ASCII widths add up within this many twips of the room are measured whole.
constexpr double kNearTwips = 1;

constexpr double kTwipsPerPoint = booklet::kTwipsPerInch / 72.0;

struct BreakIteratorCloser {
  void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

}  // namespace

PrintedRowMeasure::PrintedRowMeasure(const SheetGeometry& geometry, const PrintFont& font)
    : font_(font),
      room_(std::min(geometry.leftEdge - geometry.leftStart,
                     geometry.rightEdge - geometry.rightStart)),
      typeface_(fonts_.typeface(font.name, true)) {
  for (char c = 0x20; c < 0x7f; ++c) {
    asciiWidths_[std::size_t(c - 0x20)] =
        textWidth(fonts_, QString(QLatin1Char(c)), font_.name, font_.size, true);
  }
  widestAscii_ = *std::max_element(asciiWidths_.begin(), asciiWidths_.end());
}

bool PrintedRowMeasure::widthFits(double twips) const { return twips <= room_ - kSlackTwips; }

bool PrintedRowMeasure::fitsInRow(std::string_view bytes) const {
  if (textfile::isPrintableAscii(bytes)) {
    if (double(bytes.size()) * widestAscii_ < room_ - kNearTwips) return true;
    double width = 0;
    for (const char c : bytes) width += asciiWidths_[std::size_t(c - 0x20)];
    if (width < room_ - kNearTwips) return true;
    if (width > room_ + kNearTwips) return false;
  }
  const std::lock_guard hold(lock_);
  // Most lines of other scripts are plain characters, each its own glyph: their widths come
  // from the catalog's table without shaping.
  if (typeface_ >= 0 && textfile::decodePlainUtf8(bytes, units_) &&
      fonts_.layOutPlain(typeface_, std::u16string_view(units_), font_.size,
                         std::numeric_limits<double>::max(), plainLine_)) {
    return widthFits(plainLine_.width * kTwipsPerPoint);
  }
  const QString text = textfile::withControlPictures(textfile::decodeText(bytes));
  return widthFits(textWidth(fonts_, text, font_.name, font_.size, true));
}

void PrintedRowMeasure::read(std::string_view bytes, booklet::PrintedLine& out) const {
  // Tabs go to spaces on the whole line, so each keeps the stop it reaches there. Each step
  // lets the text before it go, which counts on a line of many megabytes.
  QString text = textfile::decodeText(bytes);
  text = textfile::withControlPictures(std::move(text));
  text = textfile::expandTabs(text);
  out.text = text.toStdString();
  out.clusters.clear();
  out.byteClusters = false;
  const auto* units = reinterpret_cast<const UChar*>(text.utf16());
  const std::u16string_view line(reinterpret_cast<const char16_t*>(units),
                                 std::size_t(text.size()));
  out.holdsRightToLeft = needsBidi(line);
  out.rightToLeft = out.holdsRightToLeft && BidiLine(line).rightToLeft();
  // Where each UTF-16 unit's character ends in the UTF-8 text.
  std::uint32_t bytes8 = 0;
  qsizetype unitsDone = 0;
  const auto endIn8 = [&](qsizetype to) {
    for (; unitsDone < to; ++unitsDone) {
      const char16_t unit = units[unitsDone];
      bytes8 += unit < 0x80 ? 1 : unit < 0x800 ? 2 : QChar::isSurrogate(unit) ? 2 : 3;
    }
    return bytes8;
  };
  const auto add = [&](qsizetype from, qsizetype to) {
    out.clusters.push_back({endIn8(to), to - from == 1 && units[from] == u' '});
  };
  // In text of ASCII alone, every character is a cluster of its own.
  if (std::all_of(units, units + text.size(), [](char16_t unit) { return unit < 0x80; })) {
    out.byteClusters = true;
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBreakIterator, BreakIteratorCloser> clusters(
      ubrk_open(UBRK_CHARACTER, "", units, int32_t(text.size()), &status));
  if (U_FAILURE(status)) {
    // Without Unicode's break rules each character stands alone.
    for (qsizetype at = 0; at < text.size();) {
      const qsizetype next = at + (text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1);
      add(at, next);
      at = next;
    }
    return;
  }
  for (int32_t from = 0, to = ubrk_next(clusters.get()); to != UBRK_DONE;
       from = to, to = ubrk_next(clusters.get())) {
    add(from, to);
  }
}

bool PrintedRowMeasure::fits(std::string_view printed) const {
  const QString text = QString::fromUtf8(printed.data(), qsizetype(printed.size()));
  const std::lock_guard hold(lock_);
  return widthFits(textWidth(fonts_, text, font_.name, font_.size, true));
}

std::shared_ptr<PrintedRowMeasure> rowMeasureOn(const PageArea& paper, double gutterMm,
                                                const PrintFont& font) {
  const SheetFrame frame = frameOf(paper);
  const booklet::Binding gutter{gutterMm, 0, false};
  return std::make_shared<PrintedRowMeasure>(
      sheetGeometry(frame, bindingRefusal(frame, gutter) ? booklet::Binding{} : gutter), font);
}

}  // namespace printing
