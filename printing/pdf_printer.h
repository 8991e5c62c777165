#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "printing/font_catalog.h"
#include "printing/page_area.h"
#include "printing/pdf_document.h"
#include "printing/printer.h"

namespace printing {

class BidiLine;
class ByteSink;

// Returns text as it prints: tabs turned into spaces, and a letter followed by marks made
// into the one character that holds them where Unicode has it, as fonts draw those best.
QString printable(const QString& text);

// Returns how wide text prints in the fonts of a catalog, in twips, as PdfPrinter::TextWidth:
// a row that needs the bidirectional algorithm as it sets it.
double textWidth(FontCatalog& fonts, const QString& text, const QString& fontName, double points,
                 bool bold);

// Prints into a PDF document of landscape pages that goes to a sink as it is made: each
// text one line of glyphs at its place, cut at the right clip. The document begins with
// the first text printed.
class PdfPrinter : public Printer {
 public:
  // blankWhenEmpty: a document that ends with nothing printed is still one blank page;
  // otherwise nothing at all is sent.
  PdfPrinter(std::unique_ptr<ByteSink> sink, const PageArea& area, const QString& title,
             bool blankWhenEmpty = true);
  ~PdfPrinter() override;

  void FontSize(double points) override { size_ = points; }
  void FontName(const QString& name) override { name_ = name; }
  void FontBold(bool bold) override { bold_ = bold; }
  void CurrentX(double twips) override { currentX_ = twips; }
  void CurrentY(double twips) override { currentY_ = twips; }
  bool Print(const QString& text) override;
  bool PrintAscii(std::string_view text) override;
  bool PrintLeftToRight(const QString& text) override;
  bool PrintPlainUtf8(std::string_view bytes) override;
  void NearEnd() override { document_.subsetFontsAhead(); }
  bool NewPage() override;
  bool EndDoc() override;
  void KillDoc() override;
  double TextWidth(const QString& text, const QString& fontName, double points, bool bold) override;
  double ScaleWidth() override;
  double ScaleHeight() override;
  double FoldX() override;
  void SetSheetScale(double scale) override;
  void DashedLine(double x1, double y1, double x2, double y2) override;
  void FillBox(double x, double y, double width, double height) override;
  void FillPolygon(const std::vector<std::pair<double, double>>& points) override;
  void ClipRight(double twips) override { clipRight_ = twips; }
  QString errorString() const override { return error_; }

  // Turns the pages for which upsideDown(index) holds, counted from 0, by 180°: a back side
  // for a printer that turns sheets on their long edge. No page is turned unless this is set.
  void turnPages(std::function<bool(long long index)> upsideDown) {
    upsideDown_ = std::move(upsideDown);
  }


  // How many printed texts reached past their clip and were cut there.
  int cutLines() const { return cutLines_; }

  int missingCharacters() const override { return missing_; }
  WorkerThread* workerThread() override { return &document_.worker(); }

  // Whether a Chinese, Japanese or Korean character was among those no installed font has.
  bool missedCjk() const { return fonts_.missedCjk(); }

 protected:
  void setError(const QString& error);

 private:
  int typeface(const QString& name, bool bold);
  bool beginDocument();
  void writeLine(double x, double baseline, double clipX);
  // Where a line printed now goes: its typeface, its start, its baseline and its clip, in
  // points, and how far the line after it lies below.
  struct LineSpot {
    int font;
    double x;
    double baseline;
    double clipX;
    double height;  // twips
  };
  std::optional<LineSpot> lineSpot();
  void nextLine(const LineSpot& spot);
  template <typename Char, typename Decode>
  bool printLine(std::basic_string_view<Char> text, const Decode& decoded, bool mayNeedBidi);
  void writePlainLine(double x, double baseline, double clipX);
  bool layOutBidi(int font, std::u16string_view text, double room);
  void beginClip(double clipX);
  void endClip();
  void chooseFont(int font);
  void moveTo(double x, double baseline);
  void startTextObject();
  void beginPage();
  template <typename Draw>
  void drawOutsideText(const Draw& draw);

  std::unique_ptr<ByteSink> sink_;
  PageArea area_;
  // The area as drawn: area_ scaled up by 1/scale_, so that the scale brings it back.
  PageArea drawArea_;
  double scale_ = 1;
  FontCatalog fonts_;
  PdfDocument document_;
  bool blankWhenEmpty_;
  std::function<bool(long long)> upsideDown_;
  long long pageIndex_ = 0;
  bool begun_ = false;
  bool ended_ = false;
  QString name_;
  double size_ = 12;
  bool bold_ = false;
  double currentX_ = 0;
  double currentY_ = 0;
  double clipRight_ = -1;
  int currentFont_ = -1;
  double currentSize_ = 0;
  // The operator that selects each font at fontChoiceSize_, made once: rows of mixed scripts
  // switch fonts at nearly every word.
  std::vector<std::string> fontChoices_;
  double fontChoiceSize_ = -1;
  // Where the text object's current line starts, in thousandths of a point: each line is
  // placed by its move from the line before, which repeats row after row and compresses to
  // little.
  long long lineX_ = 0;
  long long lineY_ = 0;
  struct LineMove {
    long long dx = 0;
    long long dy = 0;
    std::string text;  // empty until the move is made
  };
  std::array<LineMove, 4> moves_;
  std::size_t nextMove_ = 0;
  int cutLines_ = 0;
  int missing_ = 0;
  LineLayout layout_;
  LineLayout runLayout_;              // one run of a line set by the bidirectional algorithm
  std::vector<LineLayout> bidiRuns_;  // every run of it, in logical order
  FontCatalog::PlainLine plain_;
  QString error_;
};

}  // namespace printing
