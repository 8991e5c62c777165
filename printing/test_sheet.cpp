/*
 * Prints a test sheet that shows how the printer orients and orders a booklet's sheet sides.
 * testSheetSides picks sides of the first two sheets of an eight-page booklet, testSheetSettings
 * puts the settings into the words printed at the foot, and printTestSheet draws each side on a
 * page of its own: an arrow, page number and sheet per half, the fold line and the notes.
 * TestSheetJob runs this for the booklet window, reporting progress once and honouring a cancel
 * made before it begins.
 */
#include "printing/test_sheet.h"

#include <algorithm>

#include "printing/printer.h"

namespace printing {
namespace {

constexpr int kBookletPages = 8;
const QString kFont = QStringLiteral("Courier New");

TestSheetSide sideOf(int sheet, bool back) {
  // Sheet 1 front: page 1, partner 8, so left 8 and right 1; its back: page 2, partner 7, left 2
  // and right 7. Sheet 2 front gives left 6, right 3; its back left 4, right 5.
  const int page = 2 * sheet - (back ? 0 : 1);
  const int partner = kBookletPages + 1 - page;
  return back ? TestSheetSide{sheet, true, page, partner}
              : TestSheetSide{sheet, false, partner, page};
}

// Prints text in the given size with its middle at x, its top at y (twips).
bool printCentred(Printer& printer, const QString& text, double points, double x, double y) {
  printer.FontName(kFont);
  printer.FontBold(true);
  printer.FontSize(points);
  printer.ClipRight(-1);
  // Centring subtracts half the text's width, measured in the same font, size and bold.
  printer.CurrentX(x - printer.TextWidth(text, kFont, points, true) / 2);
  printer.CurrentY(y);
  return printer.Print(text);
}

// An arrow whose tip is at (x, top) and whose tail ends `height` below it.
void drawArrowUp(Printer& printer, double x, double top, double width, double height) {
  const double head = height * 0.4;
  const double shaft = width * 0.18;
  printer.FillPolygon({{x, top},
                       {x + width / 2, top + head},
                       {x + shaft, top + head},
                       {x + shaft, top + height},
                       {x - shaft, top + height},
                       {x - shaft, top + head},
                       {x - width / 2, top + head}});
}

bool printSide(Printer& printer, const TestSheetSide& side, const QString& settings) {
  const double width = printer.ScaleWidth();
  const double height = printer.ScaleHeight();
  const double fold = printer.FoldX();
  // The fold line stops short of the notes at the foot, which cross it.
  printer.DashedLine(fold, 0, fold, height * 0.82);
  const QString word = side.back ? QStringLiteral("back") : QStringLiteral("front");
  // The left page runs from 0 to the fold and the right one from the fold to the paper's width;
  // each arrow and label sits at its half's midpoint.
  const double halves[2][2] = {{0, fold}, {fold, width}};
  const int pages[2] = {side.leftPage, side.rightPage};
  for (int half = 0; half < 2; ++half) {
    const double middle = (halves[half][0] + halves[half][1]) / 2;
    const double arrowHeight = height * 0.45;
    // Tip at 6% of the height, 45% tall, so the tail ends at 51%, above the page number at 56%;
    // the arrow is 0.6 of its height wide.
    drawArrowUp(printer, middle, height * 0.06, arrowHeight * 0.6, arrowHeight);
    if (!printCentred(printer, QStringLiteral("page %1").arg(pages[half]), 28, middle,
                      height * 0.56) ||
        !printCentred(printer, QStringLiteral("sheet %1 %2").arg(side.sheet).arg(word), 18, middle,
                      height * 0.68)) {
      return false;
    }
  }
  const QString advice = side.back ? QStringLiteral(
                                         "If these arrows point down while the front's point up, "
                                         "change \"Turn the backs\" (--turn-backs).")
                                   : QStringLiteral("The arrows point to the top of each page.");
  return printCentred(printer, QStringLiteral("Foliora test sheet: ") + settings, 10, width / 2,
                      height * 0.86) &&
         printCentred(printer, advice, 10, width / 2, height * 0.92);
}

}  // namespace

std::vector<TestSheetSide> testSheetSides(booklet::Sides sides, bool reversed) {
  std::vector<TestSheetSide> result;
  if (sides == booklet::Sides::All) {
    result = {sideOf(1, false), sideOf(1, true)};
  } else {
    const bool back = sides == booklet::Sides::Backs;
    result = {sideOf(1, back), sideOf(2, back)};
  }
  if (reversed) std::reverse(result.begin(), result.end());
  return result;
}

bool printTestSheet(Printer& printer, const std::vector<TestSheetSide>& sides,
                    const QString& settings) {
  for (std::size_t i = 0; i < sides.size(); ++i) {
    // A new page comes before every side but the first; any failure abandons the document at once.
    if ((i > 0 && !printer.NewPage()) || !printSide(printer, sides[i], settings)) {
      printer.KillDoc();
      return false;
    }
  }
  // A failing EndDoc also abandons the document.
  if (printer.EndDoc()) return true;
  printer.KillDoc();
  return false;
}

QString testSheetSettings(booklet::Sides sides, bool reversed, std::optional<booklet::Edge> edge,
                          bool turnBacks) {
  // In a pass, edge and turnBacks are not part of the words.
  if (sides != booklet::Sides::All) {
    QString pass = sides == booklet::Sides::Fronts ? QStringLiteral("the fronts pass")
                                                   : QStringLiteral("the backs pass");
    return reversed ? pass + QStringLiteral(", last one first") : pass;
  }
  QString settings;
  if (edge) {
    settings = *edge == booklet::Edge::Short ? QStringLiteral("two-sided on the short edge, ")
                                             : QStringLiteral("two-sided on the long edge, ");
  }
  return settings + (turnBacks ? QStringLiteral("backs turned") : QStringLiteral("backs not turned"));
}

BookletJobResult TestSheetJob::run(Printer& printer,
                                   const std::function<void(int, int)>& progress) {
  BookletJobResult result;
  result.sheetSides = sheetSides();
  if (progress) progress(0, result.sheetSides);
  // The cancel flag is looked at only here, before printing; a cancel after this point does not
  // stop the sheet.
  if (cancelled_) {
    printer.KillDoc();
    result.outcome = BookletJobResult::Outcome::Cancelled;
    return result;
  }
  if (printTestSheet(printer, sides_, settings_)) {
    result.outcome = BookletJobResult::Outcome::Done;
    result.sheetSidesSent = result.sheetSides;
    result.note = printer.statusNote();
  } else {
    // The printer's error text becomes the reason shown for the failed job.
    result.reason = printer.errorString();
  }
  return result;
}

}  // namespace printing
