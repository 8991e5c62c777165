#include "booklet/book_file.h"

#include <gtest/gtest.h>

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

Pages rowsOfEveryPage(const BookFile& book) {
  Pages pages;
  for (long long page = 0; page < book.openPages(); ++page) {
    std::vector<std::string> rows;
    for (const std::string_view row : book.rowsOf(page)->rows) rows.emplace_back(row);
    pages.push_back(rows);
  }
  return pages;
}

// Reads that end inside a line, between the CR and LF of a line end, or inside a page
// break lay out the book as one read of the whole file does.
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
}

}  // namespace
}  // namespace booklet
