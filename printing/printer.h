#pragma once

#include <QString>
#include <string_view>
#include <utility>
#include <vector>

namespace printing {

class WorkerThread;

// A printer document addressed in twips (1/1440 inch) from the top-left corner of the
// printable area. The operations keep the names and order the sheet printing issues them in.
class Printer {
 public:
  virtual ~Printer() = default;

  virtual void FontSize(double points) = 0;
  virtual void FontName(const QString& name) = 0;
  virtual void FontBold(bool bold) = 0;
  virtual void CurrentX(double twips) = 0;
  virtual void CurrentY(double twips) = 0;

  // Prints text at the current position, then moves to the start of the next line.
  // Returns false when the printer failed.
  virtual bool Print(const QString& text) = 0;

  // Prints bytes that are all printable ASCII characters (0x20 to 0x7E) as Print prints the
  // same text; the common line of a book, which a printer may take without decoding it.
  virtual bool PrintAscii(std::string_view text) {
    return Print(QString::fromLatin1(text.data(), qsizetype(text.size())));
  }

  // Prints text with no character that could set any of it right to left (see needsBidi)
  // as Print prints it; a printer may take it without looking for one.
  virtual bool PrintLeftToRight(const QString& text) { return Print(text); }

  // Prints bytes of UTF-8 as Print prints their text, when the printer can take them as they
  // are; returns false, having printed nothing, when it cannot, and the caller prints them
  // another way (unless the printer failed: see errorString).
  virtual bool PrintPlainUtf8(std::string_view /*bytes*/) { return false; }

  // Says that the document is near its end, so that a printer may start on what it makes
  // at the end, such as its fonts, while the last pages are printed.
  virtual void NearEnd() {}

  // Starts a new page of the same document.
  virtual bool NewPage() = 0;

  // Ends the document and hands it over; returns false when that failed.
  virtual bool EndDoc() = 0;

  // Abandons the document: nothing of it is printed or kept.
  virtual void KillDoc() = 0;

  // Returns how wide text prints in the given font, in twips, leaving the current font as it is.
  virtual double TextWidth(const QString& text, const QString& fontName, double points,
                           bool bold) = 0;

  // Returns the width of the printable area in twips.
  virtual double ScaleWidth() = 0;

  // Returns the height of the printable area in twips.
  virtual double ScaleHeight() = 0;

  // Returns where the paper's middle, its fold, lies from the printable area's left edge, in
  // twips.
  virtual double FoldX() = 0;

  // Draws the pages begun from now on at a scale, about the paper's top-left corner, with
  // the printable area's margins as they are: positions and sizes are given as on paper
  // 1/scale times as large. Sizes asked of the printer (ScaleWidth, TextWidth) stay those
  // of the real paper.
  virtual void SetSheetScale(double scale) = 0;

  // Draws a thin dashed line between two points, in twips.
  virtual void DashedLine(double x1, double y1, double x2, double y2) = 0;

  // Fills a rectangle black, its top-left corner and size in twips.
  virtual void FillBox(double x, double y, double width, double height) = 0;

  // Fills the polygon through the given points, in twips as for FillBox, black.
  virtual void FillPolygon(const std::vector<std::pair<double, double>>& points) = 0;

  // Cuts off whatever a later Print would draw right of x (in twips); a negative x lifts it.
  virtual void ClipRight(double twips) = 0;

  // Says what went wrong after a failed operation.
  virtual QString errorString() const = 0;

  // Says what the user should know about a document that ended well, such as a printer
  // that holds it back; empty when there is nothing to say.
  virtual QString statusNote() const { return {}; }

  // Returns how many printed characters no installed font has; each printed as a blank.
  virtual int missingCharacters() const { return 0; }

  // The helper thread of the document, which whoever prints on it may hand work to, such as
  // reading the next pages' rows; null for a printer that has none.
  virtual WorkerThread* workerThread() { return nullptr; }
};

}  // namespace printing
