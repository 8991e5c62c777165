// Loads a book from arbitrary bytes and checks it has the shape the layout promises:
// 36·T − 1 entries, T a multiple of four, a header opening every page, and every entry
// what the loading steps, followed one by one, would have put there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "booklet/book.h"
#include "booklet/book_file.h"
#include "fuzz/input.h"
#include "fuzz/memory_file.h"
#include "fuzz/property.h"
#include "fuzz/reference_layout.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemoryFile file;
  const std::string_view bytes = fuzz::textOf(data, size);
  file.write(bytes);

  booklet::Book book;
  require(!book.loadBook(file.path()), "any regular file loads");
  const long long total = book.pageCount();
  require(total >= 4 && total % 4 == 0, "the page count is a positive multiple of four");
  require(book.entryCount() == 36 * total - 1, "a book holds 36·T − 1 entries");
  require(book.lineCount() == book.entryCount(), "the line count is the entry count");
  require(book.entry(-1).empty() && book.entry(book.entryCount()).empty(),
          "reads outside the list are empty");

  for (long long page = 1; page <= total; ++page) {
    const booklet::Entry header = book.entry(36 * (page - 1));
    const booklet::Entry blank = book.entry(36 * (page - 1) + 1);
    require(header.text() == "Page  " + std::to_string(page), "every page opens with its header");
    require(blank.text() == " ", "the header's second entry is one space");
  }

  const auto expected = fuzz::referenceLayout(bytes);
  require(static_cast<long long>(expected.size()) == book.entryCount(),
          "the entry count follows the loading steps");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const booklet::Entry entry = book.entry(static_cast<long long>(i));
    require(entry.text() == expected[i], "every entry is the one the loading steps append");
  }

  // Reads of a few bytes end inside lines, line ends and page breaks: the same book.
  const std::size_t readSize = 1 + size % 7;
  auto whole = std::get<0>(booklet::BookFile::open(file.path()));
  auto pieces = std::get<0>(booklet::BookFile::open(file.path(), readSize));
  require(pieces->openPages() == whole->openPages() &&
              pieces->rowsOnLastPage() == whole->rowsOnLastPage(),
          "any read size opens the same pages");
  for (long long page = 0; page < whole->openPages(); ++page) {
    require(pieces->rowsOf(page)->rows == whole->rowsOf(page)->rows,
            "any read size gives the same rows");
  }
  return 0;
}
