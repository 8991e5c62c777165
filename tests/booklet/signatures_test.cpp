#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "booklet/binding.h"
#include "booklet/signatures.h"

namespace booklet {
namespace {

struct PartnerCase {
  const char* name;
  long long totalPages;
  int sheets;
  long long page;
  Signature signature;
  long long partner;
};

class SignatureRule : public testing::TestWithParam<PartnerCase> {};

TEST_P(SignatureRule, PlacesThePageInItsSignatureBesideItsPartner) {
  const PartnerCase& c = GetParam();
  const Signature signature = signatureOf(c.page, c.totalPages, c.sheets);
  EXPECT_EQ(signature.firstPage, c.signature.firstPage);
  EXPECT_EQ(signature.pageCount, c.signature.pageCount);
  EXPECT_EQ(partnerPage(c.page, c.totalPages, c.sheets), c.partner);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SignatureRule,
    testing::Values(
        // One booklet: P beside T + 1 − P.
        PartnerCase{"one_booklet_first_page", 8, 0, 1, {1, 8}, 8},
        PartnerCase{"one_booklet_middle", 8, 0, 4, {1, 8}, 5},
        PartnerCase{"one_booklet_thick", 104, 0, 3, {1, 104}, 102},
        // 100 pages in five signatures of 5 sheets.
        PartnerCase{"first_page_of_first_signature", 100, 5, 1, {1, 20}, 20},
        PartnerCase{"last_page_of_first_signature", 100, 5, 20, {1, 20}, 1},
        PartnerCase{"middle_of_first_signature", 100, 5, 10, {1, 20}, 11},
        PartnerCase{"first_page_of_second_signature", 100, 5, 21, {21, 20}, 40},
        PartnerCase{"last_page_of_second_signature", 100, 5, 40, {21, 20}, 21},
        PartnerCase{"last_page_of_the_book", 100, 5, 100, {81, 20}, 81},
        // 104 pages with 3 sheets (12 pages): eight full signatures and one of 8 pages.
        PartnerCase{"full_signature_before_the_short_one", 104, 3, 96, {85, 12}, 85},
        PartnerCase{"first_page_of_short_last_signature", 104, 3, 97, {97, 8}, 104},
        PartnerCase{"middle_of_short_last_signature", 104, 3, 100, {97, 8}, 101},
        PartnerCase{"last_page_of_short_last_signature", 104, 3, 104, {97, 8}, 97},
        // Every sheet its own booklet.
        PartnerCase{"one_sheet_front", 8, 1, 5, {5, 4}, 8},
        PartnerCase{"one_sheet_back", 8, 1, 6, {5, 4}, 7},
        PartnerCase{"one_sheet_four_page_book", 4, 1, 2, {1, 4}, 3},
        // More sheets than the book has: one signature, as one booklet.
        PartnerCase{"signature_larger_than_book", 8, 5, 2, {1, 8}, 7},
        PartnerCase{"largest_signature", 4416, kMaxSheetsPerSignature, 4001, {4001, 416}, 4416},
        // A negative count is one booklet; a page outside the book gets the whole book.
        PartnerCase{"negative_sheets", 8, -2, 3, {1, 8}, 6},
        PartnerCase{"page_zero", 8, 1, 0, {1, 8}, 9},
        PartnerCase{"page_past_the_end", 8, 1, 9, {1, 8}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignatureCount, CountsTheBooklets) {
  EXPECT_EQ(signatureCount(100, 5), 5);
  EXPECT_EQ(signatureCount(104, 3), 9);
  EXPECT_EQ(signatureCount(8, 1), 2);
  EXPECT_EQ(signatureCount(8, 5), 1);
  EXPECT_EQ(signatureCount(8, 0), 1);
  EXPECT_EQ(signatureCount(0, 3), 0);
  EXPECT_EQ(signatureCount(0, 0), 0);
  EXPECT_EQ(signatureCount(4416, kMaxSheetsPerSignature), 2);
}

// For every book up to 60 sheets and every signature size up to one past the book: the
// rule pairs each page with another page of its own signature, both ways; the pairs cover
// every page once; and the back of a sheet holds P + 1 and partner − 1 of its front.
TEST(SignatureRule, PairsEveryPageOnceWithinItsSignature) {
  for (long long total = 4; total <= 240; total += 4) {
    for (int sheets = 0; sheets <= total / 4 + 1; ++sheets) {
      SCOPED_TRACE("T = " + std::to_string(total) + ", S = " + std::to_string(sheets));
      std::set<std::pair<long long, long long>> sides;
      long long signatures = 0;
      for (long long page = 1; page <= total; ++page) {
        const long long partner = partnerPage(page, total, sheets);
        const Signature own = signatureOf(page, total, sheets);
        if (own.firstPage == page) ++signatures;
        ASSERT_NE(partner, page);
        ASSERT_EQ(partnerPage(partner, total, sheets), page);
        ASSERT_EQ(signatureOf(partner, total, sheets).firstPage, own.firstPage);
        ASSERT_EQ(own.pageCount % 4, 0);
        ASSERT_TRUE(own.firstPage <= page && page < own.firstPage + own.pageCount);
        sides.insert(std::minmax(page, partner));
        if (page % 2 == 1) {
          ASSERT_EQ(partnerPage(page + 1, total, sheets), partner - 1);
        }
      }
      EXPECT_EQ(static_cast<long long>(sides.size()), total / 2);
      EXPECT_EQ(signatures, signatureCount(total, sheets));
    }
  }
}

// Sheet k of a signature of n sheets moves creep · k / (n − 1) toward the fold; the four
// pages of a sheet, both sides, move alike.
TEST(Creep, EachSheetMovesInProportionToItsPlaceInItsSignature) {
  const Binding binding{0, 2, false};
  const struct {
    const char* name;
    long long page, total;
    int sheets;
    SheetInSignature where;
    double creep;
  } cases[] = {
      {"outermost sheet, front", 1, 84, 20, {0, 0, 20}, 0},
      {"outermost sheet, last page", 80, 84, 20, {0, 0, 20}, 0},
      {"tenth sheet, back", 20, 84, 20, {0, 9, 20}, 2.0 * 9 / 19},
      {"innermost sheet, its partner page", 41, 84, 20, {0, 19, 20}, 2},
      {"a last signature of one sheet", 82, 84, 20, {1, 0, 1}, 0},
      {"one booklet", 7, 12, 0, {0, 2, 3}, 2},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const SheetInSignature where = sheetInSignature(row.page, row.total, row.sheets);
    EXPECT_EQ(where.signature, row.where.signature);
    EXPECT_EQ(where.index, row.where.index);
    EXPECT_EQ(where.sheets, row.where.sheets);
    EXPECT_DOUBLE_EQ(creepOf(binding, where), row.creep);
  }
}

}  // namespace
}  // namespace booklet

namespace booklet {
namespace {

// The sheets of the README's table: 100 pages in signatures of 5 sheets, and one booklet.
TEST(SheetSidePages, PutTheEvenPageOnTheLeft) {
  struct Case {
    long long page;
    int sheets;
    long long left, right;
  };
  const Case cases[] = {{1, 5, 20, 1},  {2, 5, 2, 19},   {9, 5, 12, 9},    {11, 5, 10, 11},
                        {21, 5, 40, 21}, {89, 5, 92, 89}, {1, 0, 100, 1},   {99, 0, 2, 99},
                        {7, 0, 94, 7},   {94, 0, 94, 7}};
  for (const Case& c : cases) {
    const SheetSidePages pages = sheetSidePages(c.page, 100, c.sheets);
    EXPECT_EQ(pages.left, c.left) << "page " << c.page << ", " << c.sheets << " sheets";
    EXPECT_EQ(pages.right, c.right) << "page " << c.page << ", " << c.sheets << " sheets";
  }
}

}  // namespace
}  // namespace booklet
