/*
 * Checks how Book::PagesShow turns the page field into two page lists, the sheet side holding that
 * page, with the even page on the left. Checks too that sheetSideOf gives the same lists for a
 * page without touching the field or the lists. Pages pair within one booklet of the whole book or
 * within signatures set by setSheetsPerSignature, which clamps its value. Each shown list has 36
 * entries, left empty for pages outside the book. A field that is not a number leaves both lists
 * empty, and fractional pages start at a rounded entry index.
 */
#include <string>
#include <thread>
#include <vector>

#include "booklet/signatures.h"
#include "tests/booklet/book_fixture.h"

namespace booklet {
namespace {

using PagesShow = BookTest;

// In a four-page book page 1 pairs with page 4 + 1 − 1 = 4, and the odd page goes on the right.
TEST_F(PagesShow, OneLineBookOnPageOneShowsPageFourBesidePageOne) {
  Book book = loaded("Hello\n");
  book.PagesShow();
  EXPECT_EQ(texts(book.pageList(Side::Left)), expectedPage(4, {}));
  EXPECT_EQ(texts(book.pageList(Side::Right)), expectedPage(1, {"Hello"}));
}

TEST_F(PagesShow, PageTwoOfAFourPageBookShowsPagesTwoAndThree) {
  Book book = loaded(numberedLines(80));
  book.setPageField("2");
  book.PagesShow();
  EXPECT_EQ(texts(book.pageList(Side::Left)), page(book, 2));
  EXPECT_EQ(texts(book.pageList(Side::Right)), page(book, 3));
  EXPECT_EQ(text(book.pageList(Side::Right)[2]), "L69");
}

struct SheetSideCase {
  int page;
  int left;
  int right;
};

class EightPageSheetSides : public BookTest, public testing::WithParamInterface<SheetSideCase> {};

// In one booklet of eight pages P pairs with 9 − P. So pages 4 and 5 give the same sheet side,
// left 4 and right 5, as do 1 and 8.
TEST_P(EightPageSheetSides, PairPagePWithItsPartner) {
  Book book = loaded(numberedLines(101));
  book.setPageField(std::to_string(GetParam().page));
  book.PagesShow();
  EXPECT_EQ(texts(book.pageList(Side::Left)), page(book, GetParam().left));
  EXPECT_EQ(texts(book.pageList(Side::Right)), page(book, GetParam().right));
}

INSTANTIATE_TEST_SUITE_P(Pages, EightPageSheetSides,
                         testing::Values(SheetSideCase{1, 8, 1}, SheetSideCase{2, 2, 7},
                                         SheetSideCase{3, 6, 3}, SheetSideCase{4, 4, 5},
                                         SheetSideCase{5, 4, 5}, SheetSideCase{6, 6, 3},
                                         SheetSideCase{7, 2, 7}, SheetSideCase{8, 8, 1}),
                         [](const auto& info) {
                           return "page_" + std::to_string(info.param.page);
                         });

struct SignatureSideCase {
  const char* page;
  int left;
  int right;
};

// 3434 lines fill 101 pages of text; the book has 104 pages, in signatures of 3 sheets:
// eight of 12 pages and a last one of 8 (97 … 104).
class SignatureSheetSides : public BookTest,
                            public testing::WithParamInterface<SignatureSideCase> {};

// With 3 sheets a signature holds 12 pages, and a page pairs with first + last − P of its own
// signature. Page 18 in pages 13 to 24 pairs with 19; page 100 in the short signature 97 to 104
// pairs with 101.
TEST_P(SignatureSheetSides, PairPagesWithinTheirSignature) {
  Book book = loaded(numberedLines(3434));
  ASSERT_EQ(book.pageCount(), 104);
  book.setSheetsPerSignature(3);
  book.setPageField(GetParam().page);
  book.PagesShow();
  EXPECT_EQ(texts(book.pageList(Side::Left)), page(book, GetParam().left));
  EXPECT_EQ(texts(book.pageList(Side::Right)), page(book, GetParam().right));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SignatureSheetSides,
    testing::Values(SignatureSideCase{"1", 12, 1}, SignatureSideCase{"12", 12, 1},
                    SignatureSideCase{"13", 24, 13}, SignatureSideCase{"18", 18, 19},
                    SignatureSideCase{"96", 96, 85}, SignatureSideCase{"97", 104, 97},
                    SignatureSideCase{"100", 100, 101},
                    // A page with a fraction pairs by the page its list begins in: page
                    // 12.99 begins at index 431.64, which rounds to page 13's header.
                    SignatureSideCase{"12.99", 24, 13}),
    [](const auto& info) {
      std::string name = std::string("page_") + info.param.page;
      // Test parameter names may hold only letters, digits and underscores, so the point of
      // "12.99" becomes "_".
      for (char& c : name) c = c == '.' ? '_' : c;
      return name;
    });

TEST_F(PagesShow, SheetsPerSignatureStartsAtZeroAndStaysInItsRange) {
  Book book = loaded(numberedLines(3434));
  EXPECT_EQ(book.sheetsPerSignature(), 0);
  book.PagesShow();
  // With the starting count of 0 the whole book is one booklet, so the field's starting page, page
  // 1, stands beside page 104 on the left.
  EXPECT_EQ(texts(book.pageList(Side::Left)), page(book, 104));
  // The setter clamps: a value below 0 reads as 0, and one above kMaxSheetsPerSignature reads as
  // that maximum.
  book.setSheetsPerSignature(-1);
  EXPECT_EQ(book.sheetsPerSignature(), 0);
  book.setSheetsPerSignature(kMaxSheetsPerSignature + 1);
  EXPECT_EQ(book.sheetsPerSignature(), kMaxSheetsPerSignature);
  // Outside the book a page reads empty entries whatever the signatures are.
  book.setSheetsPerSignature(1);
  // 0 and -7 lie below the book and 105 past its 104 pages; each still fills both lists with 36
  // empty entries.
  for (const char* field : {"0", "105", "-7"}) {
    book.setPageField(field);
    book.PagesShow();
    EXPECT_EQ(texts(book.pageList(Side::Left)), std::vector<std::string>(36)) << field;
    EXPECT_EQ(texts(book.pageList(Side::Right)), std::vector<std::string>(36)) << field;
  }
}

TEST_F(PagesShow, EveryPageFieldGivesTwoListsOf36OrNone) {
  Book book = loaded(numberedLines(101));
  for (const char* field :
       {"0", "-3", "2.5", "1.01", "9", "1000000", "-1e0", "99999999999999999999", "   4  "}) {
    book.setPageField(field);
    book.PagesShow();
    // Of these fields only "-1e0" is not read as a page number. Spaces around digits, signs,
    // fractions and a digit string beyond any integer all give lists.
    const bool number = std::string(field) != "-1e0";
    EXPECT_EQ(book.pageList(Side::Left).size(), number ? 36u : 0u) << field;
    EXPECT_EQ(book.pageList(Side::Right).size(), number ? 36u : 0u) << field;
  }
}

TEST_F(PagesShow, PagesOutsideTheBookReadEmptyEntries) {
  Book book = loaded(numberedLines(101));
  book.setPageField("0");
  book.PagesShow();
  // Page 0 stands on the left and reads below the list; its partner is page 9, past the end.
  EXPECT_EQ(texts(book.pageList(Side::Left)), std::vector<std::string>(36));
  EXPECT_EQ(texts(book.pageList(Side::Right)), std::vector<std::string>(36));
}

TEST_F(PagesShow, FractionalPagesRoundTheirIndexesHalfToEven) {
  Book book = loaded(numberedLines(101));
  // Page 1.5 starts at index 18 on the right; its partner starts at 287 − 54 + 1 = 234.
  book.setPageField("1.5");
  book.PagesShow();
  EXPECT_EQ(text(book.pageList(Side::Right)[0]), text(book.entry(18)));
  EXPECT_EQ(text(book.pageList(Side::Left)[0]), text(book.entry(234)));
  // Page 1.125 starts at index 4.5, which rounds to 4; 5.5 rounds to 6.
  book.setPageField("1.125");
  book.PagesShow();
  EXPECT_EQ(text(book.pageList(Side::Right)[0]), "L3");
  EXPECT_EQ(text(book.pageList(Side::Right)[1]), "L5");
}

TEST_F(PagesShow, FieldWithoutANumberLeavesBothListsEmpty) {
  Book book = loaded(numberedLines(10));
  book.PagesShow();
  ASSERT_EQ(book.pageList(Side::Right).size(), 36u);
  book.setPageField("abc");
  book.PagesShow();
  EXPECT_TRUE(book.pageList(Side::Left).empty());
  EXPECT_TRUE(book.pageList(Side::Right).empty());
}

TEST_F(PagesShow, CalledTwiceLeavesTheSameLists) {
  Book book = loaded(numberedLines(200));
  book.setPageField("3");
  book.PagesShow();
  const auto left = texts(book.pageList(Side::Left));
  const auto right = texts(book.pageList(Side::Right));
  // A second call with the same field must rebuild the same lists rather than add to them.
  book.PagesShow();
  EXPECT_EQ(texts(book.pageList(Side::Left)), left);
  EXPECT_EQ(texts(book.pageList(Side::Right)), right);
}

TEST_F(PagesShow, PageListsKeepTheirTextUntilTheNextCallAfterAnotherLoad) {
  Book book;
  ASSERT_FALSE(book.loadBook(write("first book\n")));
  book.PagesShow();
  ASSERT_FALSE(book.loadBook(write("second\n")));
  // The lists keep the first book's text after the second load; only the next PagesShow reads the
  // new book.
  EXPECT_EQ(text(book.pageList(Side::Right)[2]), "first book");
  book.PagesShow();
  EXPECT_EQ(text(book.pageList(Side::Right)[2]), "second");
}

TEST_F(PagesShow, LargeBooksPassTheOld16BitIndexRange) {
  Book book = loaded(numberedLines(300000));
  const long long total = book.pageCount();
  book.setPageField(std::to_string(total - 1));  // an odd page near the end
  book.PagesShow();
  EXPECT_EQ(text(book.pageList(Side::Right)[0]), "Page  " + std::to_string(total - 1));
  // In one booklet the partner of total − 1 is total + 1 − (total − 1) = 2, so page 2 stands on
  // the left.
  EXPECT_EQ(text(book.pageList(Side::Left)[0]), "Page  2");
  EXPECT_EQ(text(book.pageList(Side::Left)[2]), "L35");
  // Page 8824 is even and so stands on the left; its entry 19 holds the last of the 300000 lines.
  book.setPageField("8824");
  book.PagesShow();
  EXPECT_EQ(text(book.pageList(Side::Left)[19]), "L300000");
}

// The query is what PagesShow shows for a page, in one booklet and in signatures, and it
// leaves the page field and the page lists as they were.
TEST_F(PagesShow, TheSheetSideOfAPageIsWhatPagesShowShowsForIt) {
  Book book = loaded(numberedLines(3434));
  for (const int sheets : {0, 3}) {
    book.setSheetsPerSignature(sheets);
    book.setPageField("7");
    book.PagesShow();
    const std::vector<std::string> shownLeft = texts(book.pageList(Side::Left));
    // Every fifth page from page 1, under each signature size.
    for (long long p = 1; p <= book.pageCount(); p += 5) {
      SCOPED_TRACE("S = " + std::to_string(sheets) + ", page " + std::to_string(p));
      const SheetSide side = book.sheetSideOf(p);
      // Showing on a copy leaves the book's own field "7" and its lists for the checks after the
      // loop.
      Book shown = book;
      shown.setPageField(std::to_string(p));
      shown.PagesShow();
      ASSERT_EQ(texts(side.left), texts(shown.pageList(Side::Left)));
      ASSERT_EQ(texts(side.right), texts(shown.pageList(Side::Right)));
    }
    EXPECT_EQ(book.pageField(), "7");
    EXPECT_EQ(texts(book.pageList(Side::Left)), shownLeft);
  }
}

// Threads that ask for sheet sides at once, each its own pages, share the book's cache of
// pages read last: each gets its own rows, as one thread alone would.
TEST_F(PagesShow, SeveralThreadsAskForSheetSidesAtOnce) {
  // The book is const, so the threads can use only its const members such as sheetSideOf; the
  // expected rows come from this one thread first.
  const Book book = loaded(numberedLines(20000));
  const long long total = book.pageCount();
  std::vector<std::vector<std::string>> expected;
  for (long long p = 1; p <= total; ++p) expected.push_back(texts(book.sheetSideOf(p).right));
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> readers;
  for (int reader = 0; reader < 4; ++reader) {
    readers.emplace_back([&, reader] {
      for (int round = 0; round < 3; ++round) {
        // Reader r asks for pages 1 + r, 4 + r and so on, going over them three rounds.
        for (long long p = 1 + reader; p <= total; p += 3) {
          if (texts(book.sheetSideOf(p).right) != expected[std::size_t(p - 1)]) {
            // Each thread writes only its own counter, so the counts need no lock.
            ++mismatches[std::size_t(reader)];
          }
        }
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  // Compared only after every join, so no count is still changing.
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace booklet
