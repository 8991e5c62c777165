// Each page of a sheet side stands in its own half of the paper, whatever the paper, with
// the binder's gutter, creep and marks.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <string>

#include "booklet/book.h"
#include "booklet/print_order.h"
#include "printing/page_area.h"
#include "printing/sheet_geometry.h"
#include "printing/sheet_printing.h"
#include "tests/support/books.h"
#include "tests/support/pdf_text.h"
#include "tests/support/recording_printer.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::readPdf;

printing::SheetGeometry geometryOf(const char* paper, const booklet::Binding& binding = {}) {
  return printing::sheetGeometry(printing::frameOf(*printing::paperNamed(paper)), binding);
}

TEST(SheetGeometry, EveryPaperHoldsBothPagesInTheirHalvesAndOnlySmallPaperIsScaled) {
  const struct {
    const char* paper;
    double scale;  // 0: less than 1
  } cases[] = {{"A4", 1},     {"Letter", 1}, {"A3", 1},        {"Legal", 1},
               {"Tabloid", 1}, {"A5", 0},     {"Executive", 0}, {"B5", 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.paper);
    const printing::SheetGeometry g = geometryOf(row.paper);
    if (row.scale == 1) {
      EXPECT_EQ(g.scale, 1);
    } else {
      EXPECT_LT(g.scale, 1);
      EXPECT_GT(g.scale, 0.5);
    }
    EXPECT_DOUBLE_EQ(g.rightStart - g.fold, g.fold - g.leftEdge);
    EXPECT_GE(g.fold - g.leftEdge, 680);
    EXPECT_GE(g.leftEdge - g.leftStart, 6120 - 1);
    EXPECT_GE(g.rightEdge - g.rightStart, 6120 - 1);
    EXPECT_GE(g.height, 9250 - 1);
  }
  // Where the right page has always stood on the two common papers.
  EXPECT_EQ(geometryOf("A4").rightStart, 8750);
  EXPECT_EQ(geometryOf("Letter").rightStart, 8750);
}

// The fold's margin on paper, in points, as the geometry puts it.
double innerMarginPoints(const char* paper, const booklet::Binding& binding = {}) {
  const printing::SheetGeometry g = geometryOf(paper, binding);
  return g.innerMargin * g.scale / 20;
}

class SheetFold : public testing::Test {
 protected:
  QString book(const std::string& text) {
    return QString::fromStdString(dir.write("book.txt", text));
  }
  QString pdf() const { return QString::fromStdString((dir.path() / "out.pdf").string()); }
  testsupport::ProcessResult print(const QString& book, QStringList options) {
    return testsupport::runProcess(FOLIORA_PRINT_PATH, QStringList{book, "--pdf", pdf()} + options);
  }

  testsupport::TempDir dir;
};

TEST_F(SheetFold, NoTextCrossesTheFoldOrItsMarginOnAnyPaper) {
  // Rows far wider than either column, on both pages of every sheet side.
  const QString wide = book(testsupport::numberedLines(200, std::string(150, 'W') + " "));
  for (const char* paper : {"A4", "Letter", "A5"}) {
    SCOPED_TRACE(paper);
    const auto made = print(wide, {"--paper", paper});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_TRUE(made.err.contains("are cut at its edge"));
    const auto text = readPdf(pdf());
    const double fold = text.pageWidth / 2;
    const double margin = innerMarginPoints(paper);
    // A row's last glyph may be cut through at the edge: its box reaches on by less than a
    // character, while what shows stops at the edge (BookletPdf checks the ink).
    const double character = 4.95 * geometryOf(paper).scale;
    int left = 0, right = 0;
    for (const testsupport::Word& word : text.words) {
      if (word.x < fold) {
        ++left;
        EXPECT_LT(word.right, fold - margin + character) << word.text.left(8).toStdString();
      } else {
        ++right;
        EXPECT_GE(word.x, fold + margin - 0.5) << word.text.left(8).toStdString();
      }
    }
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 100);
  }
}

TEST_F(SheetFold, OnA5ThePagesAreScaledAndTheSampleBooksRowsStayWhole) {
  const auto made = print(QStringLiteral(FOLIORA_SAMPLE_BOOK), {"--paper", "A5"});
  ASSERT_EQ(made.status, 0) << made.err.toStdString();
  EXPECT_FALSE(made.err.contains("cut")) << made.err.toStdString();
  const QString text = testsupport::runProcess("pdftotext", {"-layout", pdf(), "-"}).out;
  EXPECT_TRUE(text.contains("Foliora does that arithmetic for you. Write your text, one line"));
}

// The x of the "Page" header of the left and of the right page of a PDF page.
std::pair<double, double> headerPlaces(const testsupport::PdfText& text, int page) {
  double left = 0, right = 0;
  for (const testsupport::Word& word : text.on(page)) {
    if (word.text != "Page") continue;
    (word.x < text.pageWidth / 2 ? left : right) = word.x;
  }
  return {left, right};
}

TEST_F(SheetFold, AGutterMovesTheRightPageAwayFromTheFoldByItsWidth) {
  const QString short_ = book("Hello\n");
  ASSERT_EQ(print(short_, {}).status, 0);
  const auto plain = headerPlaces(readPdf(pdf()), 1);
  ASSERT_EQ(print(short_, {"--gutter", "5"}).status, 0);
  const auto widened = headerPlaces(readPdf(pdf()), 1);
  constexpr double kFiveMm = 5 * 72 / 25.4;
  EXPECT_NEAR(widened.second - plain.second, kFiveMm, 0.05 * 72 / 25.4);
  EXPECT_NEAR(widened.first, plain.first, 0.01);  // the left page's text starts where it did
}

TEST_F(SheetFold, CreepMovesEachSheetOfASignatureTowardTheFoldInProportion) {
  // 2720 lines fill 80 pages: one signature of 20 sheets (the book has 84 pages, so a second
  // signature of one sheet follows, which does not move).
  const QString thick = book(testsupport::numberedLines(2720));
  ASSERT_EQ(print(thick, {"--sheets-per-signature", "20"}).status, 0);
  const auto plain = readPdf(pdf());
  ASSERT_EQ(print(thick, {"--sheets-per-signature", "20", "--creep", "2"}).status, 0);
  const auto crept = readPdf(pdf());
  constexpr double kPointsPerMm = 72 / 25.4;
  const struct {
    int sheet;  // from 1, the front of which is PDF page 2·sheet − 1
    double mm;
  } cases[] = {{1, 0}, {10, 2.0 * 9 / 19}, {20, 2}, {21, 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE("sheet " + std::to_string(row.sheet));
    for (const int side : {0, 1}) {
      const int page = 2 * row.sheet - 1 + side;
      const auto before = headerPlaces(plain, page);
      const auto after = headerPlaces(crept, page);
      EXPECT_NEAR(after.first - before.first, row.mm * kPointsPerMm, 0.05 * kPointsPerMm);
      EXPECT_NEAR(before.second - after.second, row.mm * kPointsPerMm, 0.05 * kPointsPerMm);
    }
  }
}

TEST_F(SheetFold, AGutterOrCreepTooLargeIsRefusedNamingTheLargestThatFits) {
  const QString short_ = book("Hello\n");
  for (const char* option : {"--gutter", "--creep"}) {
    SCOPED_TRACE(option);
    const auto refused = print(short_, {option, "200"});
    EXPECT_EQ(refused.status, 1);
    static const QRegularExpression largest(R"(the largest \w+ that fits is ([\d.]+) mm)");
    const auto match = largest.match(refused.err);
    ASSERT_TRUE(match.hasMatch()) << refused.err.toStdString();
    // The value as it was given.
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("foliora-print: ") + option + ": 200 mm "));
    EXPECT_FALSE(QFile::exists(pdf()));
    const auto fits = print(short_, {option, match.captured(1)});
    EXPECT_EQ(fits.status, 0) << fits.err.toStdString();
    QFile::remove(pdf());
  }
}

// Fold lines on every sheet side, and one collating mark on the front of each signature's
// outermost sheet, a mark lower for each signature.
TEST(SheetMarks, FoldLinesOnEverySideAndAStepOfCollatingMarks) {
  testsupport::TempDir dir;
  booklet::Book book;
  // 4352 lines fill 128 pages: 132 in all, 33 signatures of one sheet.
  ASSERT_FALSE(book.loadBook(dir.write("book.txt", testsupport::numberedLines(4352))));
  book.setSheetsPerSignature(1);
  ASSERT_EQ(book.pageCount(), 132);
  auto record = std::make_shared<testsupport::PrintRecord>();
  testsupport::RecordingPrinter printer(record);
  const std::vector<long long> pages =
      booklet::sheetSideOrder(132, booklet::Sides::All, false, 1);
  ASSERT_TRUE(printing::printBooklet(printer, book, pages, {}, {}, {0, 0, true}));
  // The recording printer's fold stands at 7700 twips; its paper is 11520 twips tall, room
  // for 31 marks below the first row's top.
  const QStringList marks = record->log.filter("FillBox");
  ASSERT_EQ(marks.size(), 33);
  EXPECT_EQ(marks.mid(0, 3), QStringList({"FillBox 7628 250 144 360", "FillBox 7628 610 144 360",
                                          "FillBox 7628 970 144 360"}));
  EXPECT_EQ(marks[30], "FillBox 7628 11050 144 360");
  EXPECT_EQ(marks[31], "FillBox 7628 250 144 360");  // from the top again
  EXPECT_EQ(record->log.filter("DashedLine 7700 0 7700 200").size(), 66);
  EXPECT_EQ(record->log.filter("DashedLine 7700 11320 7700 11520").size(), 66);
}

}  // namespace
