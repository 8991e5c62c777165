#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <optional>

#include "printing/printer.h"

class QPagedPaintDevice;

namespace printing {

// A printer that paints on a paged device (a printer or a PDF file). The document begins
// with the first text printed, so a document that never prints anything sends no page.
class PaintedPrinter : public Printer {
 public:
  void FontSize(double points) override;
  void FontName(const QString& name) override;
  void FontBold(bool bold) override;
  void CurrentX(double twips) override { currentX_ = twips; }
  void CurrentY(double twips) override { currentY_ = twips; }
  bool Print(const QString& text) override;
  bool NewPage() override;
  double TextWidth(const QString& text, const QString& fontName, double points, bool bold) override;
  double ScaleWidth() override;
  void ClipRight(double twips) override { clipRight_ = twips; }
  QString errorString() const override { return error_; }

 protected:
  // Returns the device this printer paints on.
  virtual QPagedPaintDevice& device() = 0;

  // Says why painting on the device could not begin.
  virtual QString cannotBeginReason() const = 0;

  bool hasBegun() const { return painter_.isActive(); }
  bool begin();
  void setError(const QString& error);

  QPainter painter_;

 private:
  double toDevice(double twips);
  const QFontMetricsF& metrics();

  QFont font_;
  std::optional<QFontMetricsF> metrics_;
  QFont measuringFont_;
  std::optional<QFontMetricsF> measuring_;
  bool fontChanged_ = true;
  double currentX_ = 0;
  double currentY_ = 0;
  double clipRight_ = -1;
  QString error_;
};

}  // namespace printing
