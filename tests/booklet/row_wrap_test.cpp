#include "booklet/row_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "booklet/book.h"
#include "booklet/book_file.h"
#include "tests/support/temp_dir.h"

namespace booklet {
namespace {

// A row holds `room` characters, each one cluster, the mark one of them: the layout must
// ask its caller for every width, and this caller's widths are easy to count.
class CharacterMeasure : public RowMeasure {
 public:
  explicit CharacterMeasure(std::size_t room) : room_(room) {}

  bool fitsInRow(std::string_view bytes) const override { return characters(bytes) <= room_; }

  void read(std::string_view bytes, PrintedLine& out) const override {
    out.text = std::string(bytes);
    out.clusters.clear();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (at + 1 < bytes.size() && (bytes[at + 1] & 0xc0) == 0x80) continue;
      out.clusters.push_back({std::uint32_t(at + 1), bytes[at] == ' '});
    }
  }

  bool fits(std::string_view printed) const override { return characters(printed) <= room_; }

 private:
  static std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (c & 0xc0) != 0x80;
    return count;
  }

  std::size_t room_;
};

const std::string kMark(kContinuationMark);

TEST(WrapLine, BreaksAfterTheLastSpaceThatFitsElseBetweenClusters) {
  const CharacterMeasure measure(10);
  const struct {
    const char* name;
    std::string line;
    std::vector<std::string> rows;
  } cases[] = {
      {"a line that fills its row exactly", "abcdefghij", {"abcdefghij"}},
      {"one character too wide", "abcdefghijk", {"abcdefghij", kMark + "k"}},
      {"the break follows the last space that fits",
       "aaaa bbbb cccc",
       {"aaaa bbbb ", kMark + "cccc"}},
      {"the space stays at the row's end where it fills the row",
       "aaaaaaaaa bb",
       {"aaaaaaaaa ", kMark + "bb"}},
      {"a space past the room does not count", "aaaaaaaaaa bb", {"aaaaaaaaaa", kMark + " bb"}},
      {"a row is not cut after a space it begins with",
       " abcdefghijk",
       {" abcdefghi", kMark + "jk"}},
      {"the mark takes a continuation row's room",
       std::string(25, 'x'),
       {std::string(10, 'x'), kMark + std::string(9, 'x'), kMark + std::string(6, 'x')}},
      {"a character of several bytes stays whole",
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
       {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", kMark + "\u00e9"}},
      {"an empty line is one empty row", "", {""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrapLine(c.line, measure), c.rows) << c.name;
    EXPECT_EQ(rowsOfLine(c.line, measure), c.rows.size()) << c.name;
  }
}

TEST(WrapLine, ARowHoldsOneClusterEvenWhereItIsTooWide) {
  const CharacterMeasure measure(1);
  // The mark alone fills a row of one character; the row after it takes its cluster all
  // the same, so that no line is lost.
  EXPECT_EQ(wrapLine("abc", measure), (std::vector<std::string>{"a", kMark + "b", kMark + "c"}));
}

// A line of 400 characters on rows of 10: a first row, then 44 rows of nine characters and
// the mark, the last holding the three left. Page 1 holds the title and 33 of its rows,
// page 2 the other 12 and the line after it.
TEST(WrappedBook, ALongLineRunsOnOntoTheNextPageInAnyReadSize) {
  testsupport::TempDir dir;
  const std::string path = dir.write("book.txt", "title\n" + std::string(400, 'x') + "\nafter\n");
  for (const std::size_t readSize : {std::size_t{7}, BookFile::kReadSize}) {
    auto opened = BookFile::open(path, readSize, std::make_shared<CharacterMeasure>(10));
    ASSERT_EQ(opened.index(), 0u);
    const auto& file = *std::get<0>(opened);
    ASSERT_EQ(file.openPages(), 2);
    const auto first = file.rowsOf(0);
    const auto second = file.rowsOf(1);
    ASSERT_EQ(first->rows.size(), 34u);
    ASSERT_EQ(second->rows.size(), 13u) << readSize;
    EXPECT_EQ(first->rows[0], "title");
    EXPECT_EQ(first->rows[1], std::string(10, 'x'));
    EXPECT_EQ(first->rows[33], kMark + std::string(9, 'x'));
    EXPECT_EQ(second->rows[0], kMark + std::string(9, 'x'));
    EXPECT_EQ(second->rows[11], kMark + "xxx");
    EXPECT_EQ(second->rows[12], "after");
  }

  Book book;
  book.setRowMeasure(std::make_shared<CharacterMeasure>(10));
  ASSERT_FALSE(book.loadBook(path));
  EXPECT_EQ(book.pageCount(), 4);
  EXPECT_EQ(book.entry(36 + 2 + 12), "after");
  // Laid out again without the measure, every line is one row once more.
  book.setRowMeasure(nullptr);
  ASSERT_FALSE(book.LoadFile());
  EXPECT_EQ(book.entry(3), std::string(400, 'x'));
  EXPECT_EQ(book.entry(4), "after");
}

// Lines gathered across reads of a few bytes, their ends CR LF, CR or LF split between two
// reads, wrap into the rows one read of the whole file gives.
TEST(WrappedBook, AnyReadSizeGivesTheSameRows) {
  testsupport::TempDir dir;
  std::string text = "first line, long enough to wrap twice over\r\n";
  for (int i = 0; i < 30; ++i) {
    text += "# a comment\r" + std::string(std::size_t(i % 7) * 5, 'a') + " tail " +
            std::to_string(i) + (i % 3 ? "\r\n" : "\n");
  }
  text += "#NP\r\nlast line without an end, wrapped as well";
  const std::string path = dir.write("book.txt", text);
  const auto pagesOf = [&](std::size_t readSize) {
    std::vector<std::vector<std::string>> pages;
    auto opened = BookFile::open(path, readSize, std::make_shared<CharacterMeasure>(12));
    EXPECT_EQ(opened.index(), 0u);
    if (opened.index() != 0) return pages;
    const auto& file = *std::get<0>(opened);
    for (long long page = 0; page < file.openPages(); ++page) {
      const auto rows = file.rowsOf(page);
      pages.emplace_back(rows->rows.begin(), rows->rows.end());
    }
    return pages;
  };
  const auto whole = pagesOf(BookFile::kReadSize);
  ASSERT_GT(whole.size(), 1u);
  ASSERT_EQ(whole[0][1], kMark + "long ") << "the first line wraps";
  for (const std::size_t readSize : {1, 2, 3, 5, 13})
    EXPECT_EQ(pagesOf(readSize), whole) << readSize;
}

}  // namespace
}  // namespace booklet
