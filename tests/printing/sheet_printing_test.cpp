#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "booklet/signatures.h"
#include "printing/sheet_printing.h"
#include "printing/sheet_side_decoder.h"
#include "tests/support/recording_printer.h"
#include "tests/support/widgets.h"

namespace {

TEST(PrtText, SetsFontThenPositionThenPrints) {
  auto record = std::make_shared<testsupport::PrintRecord>();
  testsupport::RecordingPrinter printer(record);
  printing::PrtText(printer, "abc", 35, 2, 1, 250, "Courier New", 8.25f, true);
  EXPECT_EQ(record->log, QStringList({"FontSize 8.25", "FontName Courier New", "FontBold true",
                                      "CurrentX 8750", "CurrentY 750", "Print abc"}));
}

struct OrderCase {
  const char* name;
  long long pages;
  printing::Sides sides;
  bool reversed;
  QList<int> order;
  int sheetsPerSignature = 0;
};

class SheetSideOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SheetSideOrder, ListsThePagesWhoseSheetSidesArePrinted) {
  EXPECT_EQ(printing::sheetSideOrder(GetParam().pages, GetParam().sides, GetParam().reversed,
                                     GetParam().sheetsPerSignature),
            GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Booklets, SheetSideOrder,
    testing::Values(
        OrderCase{"four_pages", 4, printing::Sides::All, false, {1, 2}},
        OrderCase{"eight_pages", 8, printing::Sides::All, false, {1, 2, 3, 4}},
        OrderCase{"fronts_are_odd", 12, printing::Sides::Fronts, false, {1, 3, 5}},
        OrderCase{"backs_are_even", 12, printing::Sides::Backs, false, {2, 4, 6}},
        OrderCase{"backs_reversed", 12, printing::Sides::Backs, true, {6, 4, 2}},
        OrderCase{"no_book", 0, printing::Sides::All, false, {}},
        // Signature after signature; the last one of 20 pages takes 8.
        OrderCase{"signatures_of_three_sheets",
                  20,
                  printing::Sides::All,
                  false,
                  {1, 2, 3, 4, 5, 6, 13, 14, 15, 16},
                  3},
        OrderCase{"signature_fronts", 20, printing::Sides::Fronts, false, {1, 3, 5, 13, 15}, 3},
        OrderCase{
            "signature_backs_reversed", 20, printing::Sides::Backs, true, {16, 14, 6, 4, 2}, 3},
        OrderCase{"every_sheet_a_booklet", 12, printing::Sides::All, false, {1, 2, 5, 6, 9, 10}, 1},
        OrderCase{"signature_larger_than_book", 8, printing::Sides::All, false, {1, 2, 3, 4}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The printed sheet sides show every page of the book once, and the two passes of a
// printer without duplex, fronts then backs, hold the same sheet sides.
TEST(SheetSideOrder, PrintsEveryPageOnceForEverySignatureSize) {
  for (long long total = 4; total <= 120; total += 4) {
    for (int sheets = 0; sheets <= total / 4 + 1; ++sheets) {
      SCOPED_TRACE("T = " + std::to_string(total) + ", S = " + std::to_string(sheets));
      const QList<int> all = printing::sheetSideOrder(total, printing::Sides::All, false, sheets);
      QList<int> shown;
      for (int page : all) shown << page << int(booklet::partnerPage(page, total, sheets));
      std::sort(shown.begin(), shown.end());
      QList<int> every;
      for (int page = 1; page <= total; ++page) every << page;
      ASSERT_EQ(shown, every);
      QList<int> passes = printing::sheetSideOrder(total, printing::Sides::Fronts, false, sheets) +
                          printing::sheetSideOrder(total, printing::Sides::Backs, true, sheets);
      std::sort(passes.begin(), passes.end());
      QList<int> sorted = all;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(passes, sorted);
    }
  }
}

struct ChoiceCase {
  const char* name;
  printing::BookletChoice choice;
  QList<int> pages;
};

// Twenty pages in signatures of two sheets print the sides of pages 1, 2, 3, 4, 9, 10, 11,
// 12, 17 and 18: sheet 3 is the first of the second signature.
TEST(SheetSidesToPrint, ChoosesSheetsInPrintOrderThenSidesThenReverses) {
  using printing::Sides;
  const ChoiceCase cases[] = {
      {"every sheet", {Sides::All, false, std::nullopt, 2}, {1, 2, 3, 4, 9, 10, 11, 12, 17, 18}},
      {"sheets 2 to 3", {Sides::All, false, booklet::SheetRange{2, 3}, 2}, {3, 4, 9, 10}},
      {"sheet 5 alone", {Sides::All, false, booklet::SheetRange{5, 5}, 2}, {17, 18}},
      {"fronts of sheets 2 to 4", {Sides::Fronts, false, booklet::SheetRange{2, 4}, 2}, {3, 9, 11}},
      {"backs of sheets 2 to 4 reversed",
       {Sides::Backs, true, booklet::SheetRange{2, 4}, 2},
       {12, 10, 4}},
      {"one booklet, sheet 2", {Sides::All, false, booklet::SheetRange{2, 2}, 0}, {3, 4}},
  };
  for (const ChoiceCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(printing::sheetSidesToPrint(20, row.choice), row.pages);
  }
  EXPECT_EQ(printing::sheetCount(20), 5);
}

// Rows read ahead on the idle thread, by the caller, or by both at once print alike, and a
// place is used again only once nobody reads from it.
TEST(SheetSideDecoder, EveryRowReadsAsPrintedTextReadsIt) {
  using printing::ReadRows;
  // Every form a row takes, and a row longer than the thread decodes.
  static const std::vector<std::string> kRows = {"plain text",
                                                 "caf\xc3\xa9 \xce\xb8\xce\xac \xe5\x8d\xb0",
                                                 "caf\xe9",
                                                 "a\tb\x01",
                                                 std::string(5000, 'x') + "\xc3\xa9",
                                                 std::string(5000, 'y'),
                                                 "\xef\xbb\xbf\xc3\xa9",
                                                 ""};
  const auto sideOf = [](std::size_t number) {
    printing::SheetSide side;
    for (std::size_t row = 0; row < booklet::kRowsPerPage; ++row) {
      side.left.emplace_back(kRows[(number + row) % kRows.size()]);
      side.right.emplace_back(kRows[(number * 7 + row) % kRows.size()]);
    }
    return side;
  };
  const auto printedAs = [](const booklet::Entry& entry, const ReadRows::Row& row) {
    switch (row.form) {
      case ReadRows::Form::Blank:
        return QString();
      case ReadRows::Form::Ascii:
        return QString::fromLatin1(entry.text());
      case ReadRows::Form::Units:
        return QString::fromUtf16(row.units.data(), qsizetype(row.units.size()));
      case ReadRows::Form::Unread:
        break;
    }
    return printing::printedText(entry);
  };

  printing::SheetSideDecoder decoder;
  constexpr std::size_t kSides = 300;
  std::size_t offered = 0;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < kSides; ++i) {
    while (offered < kSides && decoder.hasRoom(offered)) {
      decoder.offer(offered, sideOf(offered));
      ++offered;
    }
    if (offered == i) {  // no room: the caller prints it the ordinary way
      ++offered;
      continue;
    }
    // Now and then the thread is given time to read ahead.
    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    const auto [side, rows] = decoder.take(i);
    const printing::SheetSide expected = sideOf(i);
    for (const int column : {0, 1}) {
      for (int row = 0; row < booklet::kRowsPerPage; ++row) {
        const booklet::Entry& entry = (column == 0 ? side.left : side.right)[std::size_t(row)];
        ASSERT_EQ(entry.text(),
                  (column == 0 ? expected.left : expected.right)[std::size_t(row)].text());
        EXPECT_EQ(printedAs(entry, rows.columns[std::size_t(column)][std::size_t(row)]),
                  printing::printedText(entry))
            << "side " << i << ", column " << column << ", row " << row;
      }
    }
    decoder.release(i);
    ++taken;
  }
  EXPECT_GT(taken, kSides / 2);
}

}  // namespace

#include "printing/system_printer.h"

namespace {

// The test runs with CUPS_SERVER naming a scheduler that is not there.
TEST(SystemPrinter, WithoutASchedulerSaysSoAndPrintsNothing) {
  printing::SystemPrinter printer;
  EXPECT_EQ(printer.errorString(), "No print scheduler answers at /nonexistent/cups.sock");
  EXPECT_FALSE(printer.Print("x"));
  EXPECT_FALSE(printer.EndDoc());
}

}  // namespace
