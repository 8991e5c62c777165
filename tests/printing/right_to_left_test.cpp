// Right-to-left rows and books bound on the right, read back from the PDF as printed.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "printing/font_catalog.h"
#include "printing/page_area.h"
#include "printing/pdf_file_sink.h"
#include "printing/pdf_printer.h"
#include "printing/sheet_geometry.h"
#include "tests/support/books.h"
#include "tests/support/pdf_characters.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::PlacedCharacter;

constexpr const char* kConformanceFile = "/usr/share/unicode/BidiCharacterTest.txt";

// A case of the conformance file: its text in logical order and, of the characters that
// show, the order they stand in from left to right.
struct ConformanceCase {
  int line;
  std::u16string text;
  std::u16string visual;
};

// The paragraph level by the first strong character outside isolates (left to right when
// there is none).
int firstStrongLevel(const std::u16string& text) {
  int isolates = 0;
  for (const char16_t c : text) {
    switch (u_charDirection(c)) {
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE:
        ++isolates;
        break;
      case U_POP_DIRECTIONAL_ISOLATE:
        if (isolates > 0) --isolates;
        break;
      case U_LEFT_TO_RIGHT:
        if (isolates == 0) return 0;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        if (isolates == 0) return 1;
        break;
      default:
        break;
    }
  }
  return 0;
}

// Whether a character leaves a glyph of its own to read back: no space, mark, or character
// that only steers the order.
bool leavesAGlyph(char16_t c) {
  switch (u_charDirection(c)) {
    case U_WHITE_SPACE_NEUTRAL:
    case U_DIR_NON_SPACING_MARK:
    case U_BOUNDARY_NEUTRAL:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE:
      return false;
    default:
      return c != 0x200E && c != 0x200F && c != 0x061C;
  }
}

// A bracket drawn mirrored reads back as either of its pair: both count as one.
char16_t unmirrored(char16_t c) { return std::min(c, char16_t(u_charMirror(c))); }

// Cases whose stated paragraph direction is the one the first strong character gives, with
// no character a row cannot hold (separators, controls) or that prints nothing readable
// where it stands (marks, zero-width characters), `wanted` of them spread over the file.
std::vector<ConformanceCase> conformanceCases(std::size_t wanted) {
  std::vector<ConformanceCase> all;
  std::ifstream file(kConformanceFile);
  std::string row;
  for (int line = 1; std::getline(file, row); ++line) {
    if (row.empty() || row[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(row);
    for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
    if (fields.size() < 5) continue;
    ConformanceCase found{line, {}, {}};
    bool printable = true;
    std::istringstream points(fields[0]);
    for (std::string hex; points >> hex;) {
      const auto c = char16_t(std::stoul(hex, nullptr, 16));
      const auto direction = u_charDirection(c);
      if (c < 0x20 || direction == U_BLOCK_SEPARATOR || direction == U_SEGMENT_SEPARATOR ||
          direction == U_BOUNDARY_NEUTRAL || direction == U_DIR_NON_SPACING_MARK || c == 0x200B ||
          c == 0x200D) {
        printable = false;
      }
      found.text += c;
    }
    const int stated = std::stoi(fields[1]);
    if (!printable || (stated != 2 && stated != firstStrongLevel(found.text))) continue;
    std::istringstream order(fields[4]);
    for (std::size_t index; order >> index;) {
      if (leavesAGlyph(found.text[index])) found.visual += unmirrored(found.text[index]);
    }
    all.push_back(found);
  }
  std::vector<ConformanceCase> chosen;
  const std::size_t step = std::max<std::size_t>(1, all.size() / wanted);
  for (std::size_t i = 0; i < all.size() && chosen.size() < wanted; i += step) {
    chosen.push_back(all[i]);
  }
  return chosen;
}

// The characters of a row read back, left to right, brackets unmirrored.
std::u16string readBack(std::vector<PlacedCharacter> row) {
  std::sort(row.begin(), row.end(),
            [](const PlacedCharacter& a, const PlacedCharacter& b) { return a.left < b.left; });
  std::u16string text;
  for (const PlacedCharacter& c : row) {
    if (leavesAGlyph(c.character)) text += unmirrored(c.character);
  }
  return text;
}

std::string hex(const std::u16string& text) {
  std::string out;
  char code[8];
  for (const char16_t c : text) {
    std::snprintf(code, sizeof code, "%04X ", unsigned(c));
    out += code;
  }
  return out;
}

class RightToLeft : public testing::Test {
 protected:
  QString path(const char* name) const {
    return QString::fromStdString((dir.path() / name).string());
  }
  QString book(const std::string& text) {
    return QString::fromStdString(dir.write("book.txt", text));
  }

  testsupport::TempDir dir;
};

TEST_F(RightToLeft, ConformanceCasesPrintInTheirVisualOrder) {
  if (!QFile::exists(kConformanceFile)) {
    GTEST_SKIP() << kConformanceFile
                 << " is absent: install the package unicode-data (scripts/install-deps.sh)";
  }
  const std::vector<ConformanceCase> cases = conformanceCases(400);
  ASSERT_GE(cases.size(), 300u);

  // One case a row, 20 points apart, 25 rows a page, far from any edge.
  constexpr int kRowsPerPage = 25;
  constexpr double kRowPoints = 20;
  const printing::PageArea area = *printing::paperNamed("A4");
  printing::PdfPrinter pdf(std::make_unique<printing::PdfFileSink>(path("cases.pdf")), area,
                           QStringLiteral("cases"));
  pdf.FontName(QStringLiteral("Courier New"));
  pdf.FontBold(true);
  pdf.FontSize(8.25);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (i > 0 && i % kRowsPerPage == 0) {
      ASSERT_TRUE(pdf.NewPage());
    }
    pdf.ClipRight(14000);
    pdf.CurrentX(1000);
    pdf.CurrentY(double(i % kRowsPerPage) * kRowPoints * 20);
    const std::u16string& text = cases[i].text;
    ASSERT_TRUE(pdf.Print(QString::fromUtf16(text.data(), qsizetype(text.size()))));
  }
  ASSERT_TRUE(pdf.EndDoc()) << pdf.errorString().toStdString();
  ASSERT_EQ(pdf.missingCharacters(), 0);
  ASSERT_EQ(pdf.cutLines(), 0);

  std::map<std::size_t, std::vector<PlacedCharacter>> rows;  // by case
  for (const PlacedCharacter& c : testsupport::charactersOf(path("cases.pdf"))) {
    const auto row = std::size_t(std::lround((c.top - area.top) / kRowPoints));
    rows[std::size_t(c.page - 1) * kRowsPerPage + row].push_back(c);
  }
  int wrong = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::u16string shown = readBack(rows[i]);
    if (shown == cases[i].visual) continue;
    if (++wrong <= 10) {
      ADD_FAILURE() << "line " << cases[i].line
                    << " of the conformance file: " << hex(cases[i].text) << "\n  expected "
                    << hex(cases[i].visual) << "\n  printed  " << hex(shown);
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << cases.size() << " cases";
}

}  // namespace

namespace {

// The Hebrew letters of one PDF page, and where the right column's text starts and ends.
struct RightColumn {
  std::vector<PlacedCharacter> hebrew;
  double start = 0;
  double edge = 0;
};

RightColumn rightColumnOf(const QString& pdf) {
  const printing::PageArea area = *printing::paperNamed("A4");
  const printing::SheetGeometry geometry = printing::sheetGeometry(printing::frameOf(area));
  RightColumn column;
  column.start = area.left + geometry.rightStart * geometry.scale / 20;
  column.edge = area.left + geometry.rightEdge * geometry.scale / 20;
  for (const PlacedCharacter& c : testsupport::charactersOf(pdf)) {
    if (c.page == 1 && c.character >= 0x05D0 && c.character <= 0x05EA) column.hebrew.push_back(c);
  }
  std::sort(column.hebrew.begin(), column.hebrew.end(),
            [](const PlacedCharacter& a, const PlacedCharacter& b) { return a.left < b.left; });
  return column;
}

TEST_F(RightToLeft, AHebrewLineStandsAtItsColumnsRightEdgeFirstWordRightmost) {
  // Page 1 stands in the right column of the first sheet's front. "שלום עולם טוב":
  // the first word's first letter is rightmost, the last word's last letter leftmost.
  const auto result = testsupport::runProcess(
      FOLIORA_PRINT_PATH,
      {book("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D8\u05D5\u05D1\n"), "--pdf",
       path("out.pdf")});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.err, "");
  const RightColumn column = rightColumnOf(path("out.pdf"));
  ASSERT_EQ(column.hebrew.size(), 11u);
  EXPECT_EQ(column.hebrew.back().character, u'\u05E9');
  EXPECT_NEAR(column.hebrew.back().right, column.edge, 0.05);
  EXPECT_EQ(column.hebrew.front().character, u'\u05D1');
  std::u16string firstWord;
  for (std::size_t i = column.hebrew.size() - 4; i < column.hebrew.size(); ++i) {
    firstWord.insert(firstWord.begin(), column.hebrew[i].character);
  }
  EXPECT_EQ(firstWord, u"\u05E9\u05DC\u05D5\u05DD");
}

TEST_F(RightToLeft, ARowTooWideKeepsTheLinesStartAndIsCounted) {
  // "אב" and then a hundred words of "גד": only the start shows, right-aligned, and the
  // row counts as cut.
  std::string line = "\u05D0\u05D1";
  for (int i = 0; i < 100; ++i) line += " \u05D2\u05D3";
  const auto result =
      testsupport::runProcess(FOLIORA_PRINT_PATH, {book(line + "\n"), "--pdf", path("out.pdf")});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.err, "foliora-print: 1 line is wider than its column and is cut at its edge\n");
  const RightColumn column = rightColumnOf(path("out.pdf"));
  ASSERT_GT(column.hebrew.size(), 20u);
  EXPECT_EQ(column.hebrew.back().character, u'\u05D0');
  EXPECT_NEAR(column.hebrew.back().right, column.edge, 0.05);
  EXPECT_GE(column.hebrew.front().left, column.start - 0.05);
}

// Page 1's right column of a one-line book printed with --wrap: its last row's characters from
// left to right, and how many stand above it.
struct WrappedRows {
  RightColumn column;
  std::vector<PlacedCharacter> last;
  std::size_t above = 0;
  std::u16string shown() const {
    std::u16string text;
    for (const PlacedCharacter& c : last) text += c.character;
    return text;
  }
};

WrappedRows wrappedOnPageOne(const QString& book, const QString& pdf) {
  WrappedRows rows;
  const auto result = testsupport::runProcess(FOLIORA_PRINT_PATH, {book, "--wrap", "--pdf", pdf});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.err, "");
  rows.column = rightColumnOf(pdf);
  std::vector<PlacedCharacter> page;
  for (const PlacedCharacter& c : testsupport::charactersOf(pdf)) {
    if (c.page == 1 && c.left >= rows.column.start - 0.05) page.push_back(c);
  }
  if (page.empty()) return rows;
  // The last row, set apart by its top: the tops of one row's fonts differ by less than a
  // point.
  const double lastTop =
      std::max_element(page.begin(), page.end(), [](const auto& a, const auto& b) {
        return a.top < b.top;
      })->top;
  std::copy_if(page.begin(), page.end(), std::back_inserter(rows.last),
               [&](const PlacedCharacter& c) { return c.top > lastTop - 4; });
  rows.above = page.size() - rows.last.size();
  std::sort(rows.last.begin(), rows.last.end(),
            [](const PlacedCharacter& a, const PlacedCharacter& b) { return a.left < b.left; });
  return rows;
}

TEST_F(RightToLeft, AWrappedLinesContinuationRowKeepsTheLinesDirection) {
  // Eight Hebrew words fill most of a row; 50 letters a do not fit after them, so the
  // second row begins with Latin: "↪aaa…a hello עולם". As its right-to-left line's row it
  // stands at the right edge, the mark rightmost, the Latin words read left to right to its
  // left, and the Hebrew word leftmost.
  std::string line;
  for (int i = 0; i < 8; ++i) line += "\u05E9\u05DC\u05D5\u05DD ";
  const std::string latin = std::string(50, 'a') + "hello";
  line += std::string(50, 'a') + " hello \u05E2\u05D5\u05DC\u05DD";
  const WrappedRows rows = wrappedOnPageOne(book(line + "\n"), path("out.pdf"));
  ASSERT_EQ(rows.above, 5u + 32u);  // the header "Page  1" and the first row's eight words
  EXPECT_EQ(rows.shown(),
            u"\u05DD\u05DC\u05D5\u05E2" + std::u16string(latin.begin(), latin.end()) + u"\u21AA");
  ASSERT_FALSE(rows.last.empty());
  EXPECT_NEAR(rows.last.back().right, rows.column.edge, 0.05);
}

TEST_F(RightToLeft, AWrappedLeftToRightLinesRowThatBeginsInHebrewStaysLeftToRight) {
  // Eight Latin words fill most of a row; a Hebrew word of 40 letters does not fit after
  // them, so the second row begins with Hebrew: "↪שש…ש עולם hello". As its left-to-right
  // line's row it stands at the left edge, the mark leftmost, the Hebrew words right to left
  // after it, and the Latin word rightmost.
  std::string line;
  for (int i = 0; i < 8; ++i) line += "hello ";
  std::string shin;
  for (int i = 0; i < 40; ++i) shin += "\u05E9";
  line += shin + " \u05E2\u05D5\u05DC\u05DD hello";
  const WrappedRows rows = wrappedOnPageOne(book(line + "\n"), path("out.pdf"));
  ASSERT_EQ(rows.above, 5u + 40u);  // the header "Page  1" and the first row's eight words
  EXPECT_EQ(rows.shown(),
            u"\u21AA\u05DD\u05DC\u05D5\u05E2" + std::u16string(40, u'\u05E9') + u"hello");
  ASSERT_FALSE(rows.last.empty());
  EXPECT_NEAR(rows.last.front().left, rows.column.start, 0.05);
}

TEST_F(RightToLeft, BoundOnTheRightEverySheetSidesPagesChangeColumns) {
  // 350 lines fill 11 pages: a book of T = 12 pages, three sheets.
  const QString twelve = book(testsupport::numberedLines(350, "line"));
  struct Row {
    const char* binding;
    int sheetsPerSignature;
    int sheet;
    QStringList front;
    QStringList back;
  };
  const Row table[] = {
      {"right", 0, 1, {"1", "12"}, {"11", "2"}},  {"right", 0, 3, {"5", "8"}, {"7", "6"}},
      {"left", 0, 1, {"12", "1"}, {"2", "11"}},   {"right", 1, 1, {"1", "4"}, {"3", "2"}},
      {"right", 1, 3, {"9", "12"}, {"11", "10"}}, {"right", 2, 2, {"3", "6"}, {"5", "4"}},
      {"right", 2, 3, {"9", "12"}, {"11", "10"}},
  };
  for (const Row& row : table) {
    const QString out = path("out.pdf");
    const auto result = testsupport::runProcess(
        FOLIORA_PRINT_PATH, {twelve, "--pdf", out, "--binding", row.binding,
                             "--sheets-per-signature", QString::number(row.sheetsPerSignature)});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const testsupport::PdfText pdf = testsupport::readPdf(out);
    ASSERT_EQ(testsupport::pagesWithWords(pdf), 6);
    const std::string name = std::string(row.binding) +
                             ", S = " + std::to_string(row.sheetsPerSignature) + ", sheet " +
                             std::to_string(row.sheet);
    EXPECT_EQ(testsupport::headersOn(pdf, 2 * row.sheet - 1), row.front) << name << ", front";
    EXPECT_EQ(testsupport::headersOn(pdf, 2 * row.sheet), row.back) << name << ", back";
  }
}

}  // namespace

namespace {

TEST_F(RightToLeft, MarksPlacedOffTheirPenKeepEachAdjustmentANumberOfItsOwn) {
  // Arabic marks sit on their letters by adjustments between the glyphs of a TJ array; an
  // adjustment after one glyph and another before the next are two numbers, never run
  // together into one the reader takes otherwise. "بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ"
  const printing::PageArea area = *printing::paperNamed("A4");
  printing::PdfPrinter pdf(std::make_unique<printing::PdfFileSink>(path("marks.pdf")), area,
                           QStringLiteral("marks"));
  pdf.FontName(QStringLiteral("Courier New"));
  pdf.FontBold(true);
  pdf.FontSize(8.25);
  pdf.ClipRight(14000);
  ASSERT_TRUE(pdf.Print(QString::fromUtf16(
      u"\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064E\u0647\u0650 "
      u"\u0627\u0644\u0631\u0651\u064E\u062D\u0652\u0645\u064E\u0670\u0646\u0650 "
      u"\u0627\u0644\u0631\u0651\u064E\u062D\u0650\u064A\u0645\u0650")));
  ASSERT_TRUE(pdf.EndDoc());
  const auto expanded = testsupport::runProcess(
      "qpdf", {"--qdf", "--object-streams=disable", path("marks.pdf"), path("plain.pdf")});
  ASSERT_EQ(expanded.status, 0);
  QFile file(path("plain.pdf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString content = QString::fromLatin1(file.readAll());
  static const QRegularExpression array(R"(\[([^\]]*)\]\s*TJ)");
  static const QRegularExpression numbers(R"([-+.0-9]+)");
  static const QRegularExpression oneNumber(R"(^-?(\d+\.?\d*|\.\d+)$)");
  int adjustments = 0;
  for (auto tj = array.globalMatch(content); tj.hasNext();) {
    QString glyphsOut = tj.next().captured(1);
    // Glyphs are strings: <hex> or (bytes); what stands between them are the numbers.
    glyphsOut.replace(QRegularExpression(R"(<[0-9A-Fa-f]*>|\((\\.|[^)\\])*\))"), " ");
    for (auto number = numbers.globalMatch(glyphsOut); number.hasNext();) {
      const QString token = number.next().captured(0);
      EXPECT_TRUE(oneNumber.match(token).hasMatch()) << token.toStdString();
      ++adjustments;
    }
  }
  EXPECT_GT(adjustments, 10);
}

}  // namespace

namespace {

// The glyphs of one run laid out by itself, as (font, glyph) in drawing order.
std::vector<std::pair<int, std::uint32_t>> glyphsOf(printing::FontCatalog& fonts, int typeface,
                                                    std::u16string_view text, bool rightToLeft) {
  printing::LineLayout out;
  fonts.layOutRun(typeface, text, 0, text.size(), 8.25, rightToLeft, out);
  std::vector<std::pair<int, std::uint32_t>> glyphs;
  for (std::size_t r = 0; r < out.runCount; ++r) {
    for (const printing::PlacedGlyph& g : out.runs[r].glyphs)
      glyphs.emplace_back(out.runs[r].font, g.glyph);
  }
  return glyphs;
}

TEST(RightToLeftRun, ABracketIsMirroredOnceAndGlyphsStandInDrawingOrder) {
  printing::FontCatalog fonts;
  const int typeface = fonts.typeface(QStringLiteral("Courier New"), true);
  ASSERT_GE(typeface, 0);
  const auto glyph = [&](char16_t c) {
    const auto found = glyphsOf(fonts, typeface, std::u16string(1, c), false);
    return found.empty() ? std::pair<int, std::uint32_t>{} : found.front();
  };
  // Right to left, "(" is drawn with the glyph of ")": mirrored once, not twice.
  EXPECT_EQ(glyphsOf(fonts, typeface, u"(", true), (std::vector{glyph(u')')}));
  EXPECT_EQ(glyphsOf(fonts, typeface, u"(", false), (std::vector{glyph(u'(')}));
  // "אב(" right to left stands as "(", "ב", "א" mirrored: the bracket leftmost.
  EXPECT_EQ(glyphsOf(fonts, typeface, u"\u05D0\u05D1(", true),
            (std::vector{glyph(u')'), glyph(u'\u05D1'), glyph(u'\u05D0')}));
}

}  // namespace
