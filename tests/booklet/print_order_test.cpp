/*
 * Checks sheetSideOrder and sheetSidesToPrint. sheetSideOrder names each sheet side to print by
 * one of its pages, the other being that page's partnerPage. sheetSidesToPrint narrows that order
 * by a BookletChoice. Signatures of a given sheet count are laid out one after another, and a
 * count of 0 makes the whole book one booklet. Fronts are the odd entries and backs the even ones,
 * and reversal turns the chosen list around.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "booklet/print_order.h"
#include "booklet/signatures.h"

namespace {

struct OrderCase {
  const char* name;
  long long pages;
  booklet::Sides sides;
  bool reversed;
  std::vector<long long> order;
  // Left at 0, the whole book is one booklet, as in the first six cases.
  int sheetsPerSignature = 0;
};

class SheetSideOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SheetSideOrder, ListsThePagesWhoseSheetSidesArePrinted) {
  EXPECT_EQ(booklet::sheetSideOrder(GetParam().pages, GetParam().sides, GetParam().reversed,
                                     GetParam().sheetsPerSignature),
            GetParam().order);
}

// With eight pages in one booklet, sheet 1's front is named by page 1 (beside 8) and its back by 2
// (beside 7), and sheet 2's sides by 3 and 4, so the order is {1, 2, 3, 4}.
INSTANTIATE_TEST_SUITE_P(
    Booklets, SheetSideOrder,
    testing::Values(
        OrderCase{"four_pages", 4, booklet::Sides::All, false, {1, 2}},
        OrderCase{"eight_pages", 8, booklet::Sides::All, false, {1, 2, 3, 4}},
        OrderCase{"fronts_are_odd", 12, booklet::Sides::Fronts, false, {1, 3, 5}},
        OrderCase{"backs_are_even", 12, booklet::Sides::Backs, false, {2, 4, 6}},
        OrderCase{"backs_reversed", 12, booklet::Sides::Backs, true, {6, 4, 2}},
        OrderCase{"no_book", 0, booklet::Sides::All, false, {}},
        // Signature after signature; the last one of 20 pages takes 8.
        OrderCase{"signatures_of_three_sheets",
                  20,
                  booklet::Sides::All,
                  false,
                  {1, 2, 3, 4, 5, 6, 13, 14, 15, 16},
                  3},
        OrderCase{"signature_fronts", 20, booklet::Sides::Fronts, false, {1, 3, 5, 13, 15}, 3},
        OrderCase{
            "signature_backs_reversed", 20, booklet::Sides::Backs, true, {16, 14, 6, 4, 2}, 3},
        OrderCase{"every_sheet_a_booklet", 12, booklet::Sides::All, false, {1, 2, 5, 6, 9, 10}, 1},
        OrderCase{"signature_larger_than_book", 8, booklet::Sides::All, false, {1, 2, 3, 4}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The printed sheet sides show every page of the book once, and the two passes of a
// printer without duplex, fronts then backs, hold the same sheet sides.
TEST(SheetSideOrder, PrintsEveryPageOnceForEverySignatureSize) {
  // Book sizes run in whole sheets from 4 to 120 pages. Signature sizes run from 0 to one more
  // than the book's sheets, so a signature larger than the book is covered too.
  for (long long total = 4; total <= 120; total += 4) {
    for (int sheets = 0; sheets <= total / 4 + 1; ++sheets) {
      SCOPED_TRACE("T = " + std::to_string(total) + ", S = " + std::to_string(sheets));
      const std::vector<long long> all = booklet::sheetSideOrder(total, booklet::Sides::All, false, sheets);
      std::vector<long long> shown;
      // Each listed page and its partner are the two pages of one sheet side; sorted together they
      // must be 1 to total with none twice.
      for (const long long page : all) {
        shown.push_back(page);
        shown.push_back(booklet::partnerPage(page, total, sheets));
      }
      std::sort(shown.begin(), shown.end());
      std::vector<long long> every;
      for (long long page = 1; page <= total; ++page) every.push_back(page);
      ASSERT_EQ(shown, every);
      // Fronts then reversed backs is the order for a printer without duplex; together they must
      // hold the same pages as the All list.
      std::vector<long long> passes =
          booklet::sheetSideOrder(total, booklet::Sides::Fronts, false, sheets);
      const std::vector<long long> backs =
          booklet::sheetSideOrder(total, booklet::Sides::Backs, true, sheets);
      passes.insert(passes.end(), backs.begin(), backs.end());
      std::sort(passes.begin(), passes.end());
      std::vector<long long> sorted = all;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(passes, sorted);
    }
  }
}

struct ChoiceCase {
  const char* name;
  booklet::BookletChoice choice;
  std::vector<long long> pages;
};

// Twenty pages in signatures of two sheets print the sides of pages 1, 2, 3, 4, 9, 10, 11,
// 12, 17 and 18: sheet 3 is the first of the second signature.
TEST(SheetSidesToPrint, ChoosesSheetsInPrintOrderThenSidesThenReverses) {
  using booklet::Sides;
  // Sheets 2 to 4 are pages 3–4, 9–10 and 11–12. Fronts keep 3, 9, 11 and backs keep 4, 10, 12,
  // which reversal turns into 12, 10, 4. So the range is applied before the side filter and the
  // reversal.
  const ChoiceCase cases[] = {
      {"every sheet", {Sides::All, false, std::nullopt, 2, {}}, {1, 2, 3, 4, 9, 10, 11, 12, 17, 18}},
      {"sheets 2 to 3", {Sides::All, false, booklet::SheetRange{2, 3}, 2, {}}, {3, 4, 9, 10}},
      {"sheet 5 alone", {Sides::All, false, booklet::SheetRange{5, 5}, 2, {}}, {17, 18}},
      {"fronts of sheets 2 to 4", {Sides::Fronts, false, booklet::SheetRange{2, 4}, 2, {}}, {3, 9, 11}},
      {"backs of sheets 2 to 4 reversed",
       {Sides::Backs, true, booklet::SheetRange{2, 4}, 2, {}},
       {12, 10, 4}},
      {"one booklet, sheet 2", {Sides::All, false, booklet::SheetRange{2, 2}, 0, {}}, {3, 4}},
  };
  for (const ChoiceCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(booklet::sheetSidesToPrint(20, row.choice), row.pages);
  }
  // Four pages to a sheet: 20 pages are 5 sheets.
  EXPECT_EQ(booklet::sheetCount(20), 5);
}

}  // namespace
