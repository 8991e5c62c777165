#include "booklet/book_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace booklet {
namespace {

using Pages = std::vector<std::vector<std::string>>;

std::string lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "L" + std::to_string(i) + "\r\n";
  return text;
}

std::shared_ptr<BookFile> opened(const std::string& path, std::size_t readSize = 1 << 20) {
  auto result = BookFile::open(path, readSize);
  if (auto* reason = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << *reason;
    return nullptr;
  }
  return std::get<0>(result);
}

Pages rowsOfEveryPage(const BookFile& book, std::size_t longestRow = kWholeRows) {
  Pages pages;
  for (long long page = 0; page < book.openPages(); ++page) {
    const auto read = book.rowsOf(page, longestRow);
    EXPECT_EQ(read->parts, std::vector<LinePart>(read->rows.size(), LinePart::Whole));
    std::vector<std::string> rows;
    for (const std::string_view row : read->rows) rows.emplace_back(row);
    pages.push_back(rows);
  }
  return pages;
}

std::size_t longestRowOf(const Pages& pages) {
  std::size_t longest = 0;
  for (const auto& rows : pages) {
    for (const std::string& row : rows) longest = std::max(longest, row.size());
  }
  return longest;
}

std::vector<long long> everyPage(const BookFile& book) {
  std::vector<long long> pages;
  for (long long page = 0; page < book.openPages(); ++page) pages.push_back(page);
  return pages;
}

// Reads that end inside a line, between the CR and LF of a line end, or inside a page
// break lay out the book as one read of the whole file does. A page read a piece at a time
// for printing, its rows no longer than it keeps, and pages read ahead together read as the
// page read at once.
TEST(BookFile, AnyReadSizeGivesTheSameBook) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"CR LF line ends", "first\r\nsecond\r\n#NP\r\nthird\r\n"},
      {"lone CR line ends", "a\rb\r\rc"},
      {"page break in either case, last line without end", "#x\nab\n#nP\ncd\n#Np"},
      {"comments and an empty last row", "x\n#c\n\n#c\n\n"},
      {"a full page then a break", lines(34) + "#NP\r\nz"},
      {"a break after 33 rows, at the end", lines(33) + "#np"},
      {"empty file", ""},
      {"lone line end", "\n"},
      {"pages of text, breaks, comments and empty pages",
       lines(50) + "#NP\n#NP\n#c\n" + lines(3) + "#np\n" + lines(40) + "#c\n" + lines(80)},
  };
  testsupport::TempDir folder;
  for (const auto& c : cases) {
    const std::string path = folder.write("book.txt", c.text);
    const auto whole = opened(path);
    ASSERT_TRUE(whole) << c.name;
    for (std::size_t readSize = 1; readSize <= 5; ++readSize) {
      const auto pieces = opened(path, readSize);
      ASSERT_TRUE(pieces) << c.name;
      EXPECT_EQ(pieces->openPages(), whole->openPages()) << c.name << ", reads of " << readSize;
      EXPECT_EQ(pieces->rowsOnLastPage(), whole->rowsOnLastPage()) << c.name;
      EXPECT_EQ(rowsOfEveryPage(*pieces), rowsOfEveryPage(*whole)) << c.name << ", " << readSize;
      const auto fresh = opened(path, readSize);  // nothing cached
      EXPECT_EQ(rowsOfEveryPage(*fresh, longestRowOf(rowsOfEveryPage(*whole))),
                rowsOfEveryPage(*whole))
          << c.name << ", rows kept to the longest, reads of " << readSize;
      const auto ahead = opened(path, readSize);
      ahead->readAhead(everyPage(*ahead));
      EXPECT_EQ(rowsOfEveryPage(*ahead), rowsOfEveryPage(*whole)) << c.name << ", read ahead";
    }
  }
}

// A row as printing reads it: its text and how much of its line that is.
struct Row {
  std::string text;
  LinePart part;
  bool operator==(const Row&) const = default;
  friend void PrintTo(const Row& row, std::ostream* out) {
    *out << testing::PrintToString(row.text) << " " << static_cast<int>(row.part);
  }
};

// Printing keeps only the start of a line far longer than its column shows: the rest is
// streamed past, and whether the whole line is UTF-8 is kept beside the start, whose
// last character is never cut in two.
TEST(BookFile, ALineLongerThanARowKeepsItsStartAndWhetherTheWholeIsUtf8) {
  using enum LinePart;
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string text;
    std::vector<Row> rows;  // of the first page, rows of 4 bytes at most
  } cases[] = {
      {"letters, and lines as long as a row or empty stay whole",
       "abcdefgh\nabcd\n\nxy\n",
       {{"abcd", StartOfUtf8}, {"abcd", Whole}, {"", Whole}, {"xy", Whole}}},
      {"a character of two or four bytes cut at the limit is left out",
       "abc\xc3\xa9z\na\xf0\x9f\x98\x80z\nab\xc3\xa9yz\n",
       {{"abc", StartOfUtf8}, {"a", StartOfUtf8}, {"ab\xc3\xa9", StartOfUtf8}}},
      {"a byte that is not UTF-8 far past the start, or inside it",
       "abcdefgh\x93\nab\xe9\xc3\xa9xyz\n",
       {{"abcd", StartOfNonUtf8}, {"ab\xe9\xc3", StartOfNonUtf8}}},
      {"a character left unfinished at the line's end is not UTF-8",
       "abcdef\xe2\x82\nabcdef\xe2\x82\xac\n",
       {{"abcd", StartOfNonUtf8}, {"abcd", StartOfUtf8}}},
      {"CR LF, a lone CR and a last line without its end",
       "abcdefg\r\nhi\rjklmnop",
       {{"abcd", StartOfUtf8}, {"hi", Whole}, {"jklm", StartOfUtf8}}},
      {"long comments are left out, but the file's first line is text",
       "#abcdefg\n#a long comment\nxy\n#NPNPNP.\nz\n",
       {{"#abc", StartOfUtf8}, {"xy", Whole}, {"z", Whole}}},
      {"NUL bytes are UTF-8", "\0\0\0\0\0\0\n"s, {{"\0\0\0\0"s, StartOfUtf8}}},
  };
  testsupport::TempDir folder;
  for (const auto& c : cases) {
    const std::string path = folder.write("book.txt", c.text);
    for (const std::size_t readSize :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{1} << 20}) {
      const auto book = opened(path, readSize);
      ASSERT_TRUE(book) << c.name;
      const auto read = book->rowsOf(0, 4);
      ASSERT_EQ(read->rows.size(), read->parts.size()) << c.name;
      std::vector<Row> rows;
      for (std::size_t i = 0; i < read->rows.size(); ++i) {
        rows.push_back({std::string(read->rows[i]), read->parts[i]});
      }
      EXPECT_EQ(rows, c.rows) << c.name << ", reads of " << readSize;
      EXPECT_EQ(book->rowsOf(0)->rows.size(), c.rows.size()) << c.name;
    }
  }
}

TEST(BookFile, ToldWhenTheFileChangesAndReadsOnWhenItIsGone) {
  testsupport::TempDir folder;
  const std::string path = folder.write("book.txt", "one\ntwo\n");
  const auto book = opened(path);
  ASSERT_TRUE(book);
  EXPECT_FALSE(book->changedOnDisk());

  std::ofstream(path, std::ios::app) << "three\n";
  EXPECT_TRUE(book->changedOnDisk()) << "grown in place";

  const auto second = opened(path);
  ASSERT_TRUE(second);
  const std::string replacement = folder.write("new.txt", "one\ntwo\nthree\n");
  ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
  EXPECT_TRUE(second->changedOnDisk()) << "another file at its path";

  const std::string third = folder.write("third.txt", "one\n");
  const auto deleted = opened(third);
  ASSERT_TRUE(deleted);
  ASSERT_EQ(std::remove(third.c_str()), 0);
  EXPECT_FALSE(deleted->changedOnDisk()) << "deleted, so no other text";
  EXPECT_EQ(rowsOfEveryPage(*deleted), (Pages{{"one"}}))
      << "a deleted book still reads as it was laid out";

  // Rows cut off by a shorter file read as empty, read one page or several at a time.
  const std::string cut = folder.write("cut.txt", lines(40));
  const auto alone = opened(cut);
  const auto ahead = opened(cut);
  ASSERT_TRUE(alone && ahead);
  ASSERT_EQ(::truncate(cut.c_str(), 40), 0);
  ahead->readAhead(everyPage(*ahead));
  EXPECT_EQ(rowsOfEveryPage(*ahead), rowsOfEveryPage(*alone));
  EXPECT_EQ(rowsOfEveryPage(*alone), (Pages{{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10"}, {}}));
}

}  // namespace
}  // namespace booklet
