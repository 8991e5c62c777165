#include "printing/row_measure.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <memory>

#include "printing/pdf_printer.h"
#include "textfile/entry_text.h"

namespace printing {
namespace {

// A row that fits stays this far inside its column, so that rounding in the printer's own
// measure never finds it a hair too wide.
constexpr double kSlackTwips = 0.01;

// Lines whose ASCII widths add up within this many twips of the room are measured whole.
constexpr double kNearTwips = 1;

struct BreakIteratorCloser {
  void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

}  // namespace

PrintedRowMeasure::PrintedRowMeasure(const SheetGeometry& geometry, const PrintFont& font)
    : font_(font),
      room_(std::min(geometry.leftEdge - geometry.leftStart,
                     geometry.rightEdge - geometry.rightStart)) {
  for (char c = 0x20; c < 0x7f; ++c) {
    asciiWidths_[std::size_t(c - 0x20)] =
        textWidth(fonts_, QString(QLatin1Char(c)), font_.name, font_.size, true);
  }
}

bool PrintedRowMeasure::widthFits(double twips) const { return twips <= room_ - kSlackTwips; }

bool PrintedRowMeasure::fitsInRow(std::string_view bytes) const {
  if (textfile::isPrintableAscii(bytes)) {
    double width = 0;
    for (const char c : bytes) width += asciiWidths_[std::size_t(c - 0x20)];
    if (width < room_ - kNearTwips) return true;
    if (width > room_ + kNearTwips) return false;
  }
  const QString text = textfile::withControlPictures(textfile::decodeText(bytes));
  const std::lock_guard hold(lock_);
  return widthFits(textWidth(fonts_, text, font_.name, font_.size, true));
}

void PrintedRowMeasure::read(std::string_view bytes, booklet::PrintedLine& out) const {
  // Tabs go to spaces on the whole line, so each keeps the stop it reaches there.
  const QString text =
      textfile::expandTabs(textfile::withControlPictures(textfile::decodeText(bytes)));
  out.text.clear();
  out.clusters.clear();
  const auto* units = reinterpret_cast<const UChar*>(text.utf16());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBreakIterator, BreakIteratorCloser> clusters(
      ubrk_open(UBRK_CHARACTER, "", units, int32_t(text.size()), &status));
  const auto add = [&](qsizetype from, qsizetype to) {
    const QStringView cluster = QStringView(text).mid(from, to - from);
    out.text += cluster.toUtf8().toStdString();
    out.clusters.push_back({std::uint32_t(out.text.size()), cluster == u" "});
  };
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

}  // namespace printing
