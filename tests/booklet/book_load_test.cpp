/*
 * Loads small texts through the BookTest fixture and checks how a Book lays them out as numbered
 * pages of 36 entries: a "Page  k" header, a blank " " row and up to 34 text lines. Page counts
 * come in fours, the first line is always text, and later "#" lines are comments or page breaks. A
 * failed load leaves the previous book in place, and LoadFile() with no argument rereads the
 * current path.
 */
#include <string>

#include "tests/booklet/book_fixture.h"

namespace booklet {
namespace {

using namespace std::string_literals;
using LoadFile = BookTest;

// Four pages of 36 entries would make 144, but the count stops at 143. Page 4 therefore has 35
// entries, and page() reads index 143 past the end, which gives "".
TEST_F(LoadFile, OneLineBookHasFourPagesAnd143Entries) {
  const Book book = loaded("Hello\r\n");
  EXPECT_EQ(book.entryCount(), 143);
  EXPECT_EQ(book.lineCount(), 143);
  EXPECT_EQ(book.pageCount(), 4);
  EXPECT_EQ(page(book, 1), expectedPage(1, {"Hello"}));
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(page(book, k), expectedPage(k, {})) << "page " << k;
  EXPECT_EQ(text(book.entry(142)), "");
  EXPECT_EQ(text(book.entry(143)), "");  // past the end
}

TEST_F(LoadFile, FirstLineIsAlwaysText) {
  EXPECT_EQ(page(loaded("#NP\n"), 1), expectedPage(1, {"#NP"}));
  EXPECT_EQ(page(loaded("# title\nx\n"), 1), expectedPage(1, {"# title", "x"}));
}

// "# note" and "#" take no entry, while "#np" and "# end of part Np" each start the next page, so
// d lands on page 3 and page 4 stays blank.
TEST_F(LoadFile, LaterHashLinesAreCommentsOrPageBreaks) {
  const Book book = loaded("a\n# note\n#\nb\n#np\nc\n# end of part Np\nd\n");
  EXPECT_EQ(page(book, 1), expectedPage(1, {"a", "b"}));
  EXPECT_EQ(page(book, 2), expectedPage(2, {"c"}));
  EXPECT_EQ(page(book, 3), expectedPage(3, {"d"}));
  EXPECT_EQ(book.pageCount(), 4);
}

// L34 fills the last row of page 1 (index 35), so the text has already moved on to page 2 when the
// marker ends that page, leaving it blank.
TEST_F(LoadFile, MarkerAfterAFullPageLeavesABlankPage) {
  const Book book = loaded(numberedLines(34) + "#np\nb\n");
  EXPECT_EQ(page(book, 1)[35], "L34");
  EXPECT_EQ(page(book, 2), expectedPage(2, {}));
  EXPECT_EQ(page(book, 3), expectedPage(3, {"b"}));
  EXPECT_EQ(book.pageCount(), 4);
}

TEST_F(LoadFile, MarkerOnTheLastLineEndsTheText) {
  const Book book = loaded("a\n#NP");
  EXPECT_EQ(page(book, 1), expectedPage(1, {"a"}));
  EXPECT_EQ(book.pageCount(), 4);
  EXPECT_EQ(book.lineCount(), 143);
}

TEST_F(LoadFile, CommentsDoNotMoveLaterLines) {
  std::string withComments;
  for (int i = 1; i <= 80; ++i) withComments += "L" + std::to_string(i) + "\n# remark\n";
  EXPECT_EQ(allEntries(loaded(withComments)), allEntries(loaded(numberedLines(80))));
}

struct PageCountCase {
  const char* name;
  int textLines;
  long long pages;
};

class PageCount : public BookTest, public testing::WithParamInterface<PageCountCase> {};

TEST_P(PageCount, FollowsFromTheTextLines) {
  const Book book = loaded(numberedLines(GetParam().textLines));
  EXPECT_EQ(book.pageCount(), GetParam().pages);
  EXPECT_EQ(book.lineCount(), 36 * GetParam().pages - 1);
  EXPECT_EQ(book.entryCount(), 36 * GetParam().pages - 1);
  for (long long k = 1; k <= GetParam().pages; ++k) {
    EXPECT_EQ(text(book.entry(36 * (k - 1))), "Page  " + std::to_string(k));
  }
}

// Every row fits pages = 4 × ceil((textLines + 36) / 136). For example, 100 lines give 136/136 = 1
// group of four pages, 101 lines give 137/136, rounded up to 2 groups or 8 pages, and 300000 lines
// give 2207 groups or 8828 pages.
INSTANTIATE_TEST_SUITE_P(
    Books, PageCount,
    testing::Values(PageCountCase{"one_line", 1, 4}, PageCountCase{"one_hundred_lines", 100, 4},
                    PageCountCase{"last_page_header_and_33_lines_counts_one_more", 101, 8},
                    PageCountCase{"two_sheets_full", 236, 8},
                    PageCountCase{"third_sheet_begins", 237, 12},
                    PageCountCase{"three_sheets_full", 372, 12},
                    PageCountCase{"four_pages_in_use_give_eight", 102, 8},
                    PageCountCase{"three_hundred_thousand_lines", 300000, 8828}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadFile, HundredAndOneLinesLeavePagesFourToEightBlank) {
  const Book book = loaded(numberedLines(101));
  EXPECT_EQ(page(book, 3)[34], "L101");
  for (int k = 4; k <= 8; ++k) EXPECT_EQ(page(book, k), expectedPage(k, {})) << "page " << k;
}

TEST_F(LoadFile, EntriesKeepTheFileBytes) {
  const Book book = loaded("tab\there\r\nnul\0byte\rlatin \xe9t\xe9\n\xff\xfe"s);
  EXPECT_EQ(page(book, 1),
            expectedPage(1, {"tab\there", "nul\0byte"s, "latin \xe9t\xe9", "\xff\xfe"}));
}

TEST_F(LoadFile, EmptyFileLoadsAsOneEmptyLine) {
  const Book book = loaded("");
  EXPECT_EQ(book.pageCount(), 4);
  EXPECT_EQ(allEntries(book), allEntries(loaded("\n")));
  EXPECT_EQ(page(book, 1), expectedPage(1, {}));
}

// LoadFile() with no argument rereads the path that was given to loadBook; a falsy result means
// the load succeeded.
TEST_F(LoadFile, ReloadGivesTheSameListAndCount) {
  Book book;
  ASSERT_FALSE(book.loadBook(write(numberedLines(150) + "#NP\nx\n")));
  const auto lines = allEntries(book);
  const auto count = book.lineCount();
  ASSERT_FALSE(book.LoadFile());
  EXPECT_EQ(allEntries(book), lines);
  EXPECT_EQ(book.lineCount(), count);
}

// A missing file and a folder both fail with a message that starts `Cannot read "<path>": `, and
// the book keeps its path, its entries and its count.
TEST_F(LoadFile, UnreadableFileChangesNothing) {
  Book book;
  const std::string first = write("first\n");
  ASSERT_FALSE(book.loadBook(first));
  const auto lines = allEntries(book);

  for (const std::string& bad : {(dir_.path() / "missing.txt").string(), dir_.path().string()}) {
    const auto failure = book.loadBook(bad);
    ASSERT_TRUE(failure.has_value()) << bad;
    EXPECT_EQ(failure->path, bad);
    EXPECT_EQ(failure->message().rfind("Cannot read \"" + bad + "\": ", 0), 0u);
    EXPECT_EQ(book.bookFilePath(), first);
    EXPECT_EQ(allEntries(book), lines);
    EXPECT_EQ(book.lineCount(), 143);
  }
}

TEST_F(LoadFile, FileGoneSinceItsLoadKeepsThePreviousBook) {
  Book book;
  const std::string path = write("a\n");
  ASSERT_FALSE(book.loadBook(path));
  std::filesystem::remove(path);
  const auto failure = book.LoadFile();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->reason, "No such file or directory");
  EXPECT_EQ(book.lineCount(), 143);
  EXPECT_EQ(text(book.entry(2)), "a");
}

// Before any load, lineCount() is nullopt; LoadFile() without a path sets it to 0 and leaves no
// entries.
TEST_F(LoadFile, EmptyPathZeroesTheCountAndKeepsTheList) {
  Book book;
  EXPECT_EQ(book.lineCount(), std::nullopt);
  EXPECT_FALSE(book.LoadFile());
  EXPECT_EQ(book.lineCount(), 0);
  EXPECT_EQ(book.entryCount(), 0);
}

}  // namespace
}  // namespace booklet
