/*
 * Paints text on a paged device for the Printer interface, converting twip positions to device
 * units and back. Font setters only mark the font as changed, and metrics() later rebuilds the
 * metrics and hands the font to the painter. begin() starts painting on the first Print or
 * NewPage, so setting fonts alone opens nothing. The first error recorded stays, and after it
 * every begin() fails. TextWidth uses a separate measuring font, so measuring never disturbs the
 * painting font.
 */
#include "printing/painted_printer.h"

#include <QPagedPaintDevice>

#include "booklet/twips.h"
#include "printing/print_font.h"

namespace printing {
namespace {
constexpr double kTwipsPerInch = booklet::kTwipsPerInch;
}

void PaintedPrinter::FontSize(double points) {
  // Returning early keeps fontChanged_ false, so metrics are not rebuilt for a repeated size.
  if (font_.pointSizeF() == points) return;
  font_.setPointSizeF(points);
  fontChanged_ = true;
}

void PaintedPrinter::FontName(const QString& name) {
  if (font_.family() == name) return;
  // namedFont builds a new font, so the current size and weight are passed on.
  font_ = namedFont(name, font_.pointSizeF(), font_.bold());
  fontChanged_ = true;
}

void PaintedPrinter::FontBold(bool bold) {
  if (font_.bold() == bold) return;
  font_.setBold(bold);
  fontChanged_ = true;
}

double PaintedPrinter::toDevice(double twips) {
  // For example, an inch of twips on a 72 dpi device gives 72 device units.
  return twips * device().logicalDpiX() / kTwipsPerInch;
}

const QFontMetricsF& PaintedPrinter::metrics() {
  if (fontChanged_ || !metrics_) {
    metrics_.emplace(font_, &device());
    // An inactive painter gets the font later from begin() instead.
    if (painter_.isActive()) painter_.setFont(font_);
    fontChanged_ = false;
  }
  return *metrics_;
}

bool PaintedPrinter::begin() {
  if (painter_.isActive()) return true;
  // A recorded error blocks every later attempt to start painting.
  if (!error_.isEmpty()) return false;
  if (!painter_.begin(&device())) {
    setError(cannotBeginReason());
    return false;
  }
  painter_.setFont(font_);
  return true;
}

void PaintedPrinter::setError(const QString& error) {
  // Later errors are dropped, so errorString() reports the first cause.
  if (error_.isEmpty()) error_ = error;
}

bool PaintedPrinter::Print(const QString& text) {
  if (!begin()) return false;
  const QFontMetricsF& fm = metrics();
  const double x = toDevice(currentX_);
  const double top = toDevice(currentY_);
  // Clip only the texts that reach past the edge: most do not, and each clip costs the
  // document a path of its own.
  const bool cut = clipRight_ >= 0 && x + fm.horizontalAdvance(text) > toDevice(clipRight_);
  if (cut) {
    painter_.setClipRect(QRectF(x, top, toDevice(clipRight_) - x, fm.height()));
  }
  painter_.drawText(QPointF(x, top + fm.ascent()), text);
  // Clipping is switched off so that the next text is not cut by this rectangle.
  if (cut) painter_.setClipping(false);
  currentX_ = 0;
  // The line spacing is in device units and is converted back to twips using the vertical
  // resolution.
  currentY_ += fm.lineSpacing() * kTwipsPerInch / device().logicalDpiY();
  return true;
}

bool PaintedPrinter::NewPage() {
  if (!begin()) return false;
  if (!device().newPage()) {
    setError(QStringLiteral("the printer could not start a new page"));
    return false;
  }
  return true;
}

double PaintedPrinter::TextWidth(const QString& text, const QString& fontName, double points,
                                 bool bold) {
  const QFont font = namedFont(fontName, points, bold);
  // Metrics are rebuilt only when a different font is asked for, so repeated measuring with one
  // font reuses them.
  if (!measuring_ || measuringFont_ != font) {
    measuringFont_ = font;
    measuring_.emplace(font, &device());
  }
  return measuring_->horizontalAdvance(text) * kTwipsPerInch / device().logicalDpiX();
}

double PaintedPrinter::ScaleWidth() {
  // This is the page width in twips, taken from device units.
  return device().width() * kTwipsPerInch / device().logicalDpiX();
}

}  // namespace printing
