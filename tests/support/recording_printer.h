#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>

#include "printing/printer.h"

namespace testsupport {

// What a recording printer was given, kept after the printer itself is gone.
struct PrintRecord {
  // Returns only the operations of printing, without the font and position settings.
  QStringList printed() const {
    return log.filter(QRegularExpression(QStringLiteral("^(Print|NewPage|EndDoc|KillDoc)")));
  }

  QStringList log;              // one line an operation: "CurrentX 250", "Print Page  1"
  QList<double> clipsOfPrints;  // the right clip in force at each Print
  int printersMade = 0;
};

// Records the printer operations it is given. Its font is fixed-pitch: every character is
// 99 twips wide, as Courier at 8.25 points is.
class RecordingPrinter : public printing::Printer {
 public:
  static constexpr double kCharWidth = 99;

  explicit RecordingPrinter(std::shared_ptr<PrintRecord> record, QString startError = {},
                            int failAfter = -1)
      : record_(std::move(record)), error_(std::move(startError)), failAfter_(failAfter) {
    ++record_->printersMade;
  }

  void FontSize(double points) override { log(QStringLiteral("FontSize %1").arg(points)); }
  void FontName(const QString& name) override { log(QStringLiteral("FontName ") + name); }
  void FontBold(bool bold) override { log(bold ? "FontBold true" : "FontBold false"); }
  void CurrentX(double twips) override { log(QStringLiteral("CurrentX %1").arg(twips)); }
  void CurrentY(double twips) override { log(QStringLiteral("CurrentY %1").arg(twips)); }
  bool Print(const QString& text) override {
    record_->clipsOfPrints << clipRight_;
    return log(QStringLiteral("Print ") + text);
  }
  bool NewPage() override { return log(QStringLiteral("NewPage")); }
  bool EndDoc() override { return log(QStringLiteral("EndDoc")); }
  void KillDoc() override { record_->log << QStringLiteral("KillDoc"); }
  double TextWidth(const QString& text, const QString&, double, bool) override {
    return kCharWidth * text.size();
  }
  // A printable area of 15400 by 11520 twips, its fold in the middle.
  double ScaleWidth() override { return 15400; }
  double ScaleHeight() override { return 11520; }
  double FoldX() override { return 7700; }
  void SetSheetScale(double scale) override {
    if (scale != 1) log(QStringLiteral("SheetScale %1").arg(scale));
  }
  void DashedLine(double x1, double y1, double x2, double y2) override {
    log(QStringLiteral("DashedLine %1 %2 %3 %4").arg(x1).arg(y1).arg(x2).arg(y2));
  }
  void FillBox(double x, double y, double width, double height) override {
    log(QStringLiteral("FillBox %1 %2 %3 %4").arg(x).arg(y).arg(width).arg(height));
  }
  void FillPolygon(const std::vector<std::pair<double, double>>& points) override {
    log(QStringLiteral("FillPolygon %1 points").arg(points.size()));
  }
  void ClipRight(double twips) override { clipRight_ = twips; }
  QString errorString() const override { return error_; }

 private:
  // Records an operation; fails it, and all after it, once failAfter operations went well.
  bool log(const QString& operation) {
    record_->log << operation;
    if (failAfter_ >= 0 && record_->log.size() > failAfter_) {
      error_ = QStringLiteral("the printer jammed");
    }
    return error_.isEmpty();
  }

  std::shared_ptr<PrintRecord> record_;
  QString error_;
  int failAfter_;
  double clipRight_ = -1;
};

}  // namespace testsupport
