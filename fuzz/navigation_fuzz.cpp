// Moves through a book with page-field strings and commands from the input, and checks after
// each command: Next and Previous leave a page field that reads back as a number and lies
// within the book; the sheet side is 36 entries a side, or none when the field holds no
// number; a whole page P of the book stands beside T + 1 − P, the even one on the left.
//
// Input: the book's bytes, a NUL, then one command a line: its first byte picks the command
// (typed page, Next, Previous, show), the rest of the line is typed into the page field.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "booklet/book.h"
#include "booklet/numbers.h"
#include "fuzz/input.h"
#include "fuzz/memory_file.h"
#include "fuzz/property.h"

using fuzz::require;

namespace {

// Checks the sheet side a command showed for the page field as it stands now.
void checkSheetSide(const booklet::Book& book) {
  const auto left = book.pageList(booklet::Side::Left);
  const auto right = book.pageList(booklet::Side::Right);
  const auto page = booklet::readNumber(book.pageField());
  require(left.size() == (page ? 36u : 0u) && right.size() == left.size(),
          "a sheet side is 36 entries a side, none without a number");
  if (!page || *page < 1 || *page > double(book.pageCount()) || !booklet::isWhole(*page)) return;
  const long long own = static_cast<long long>(*page);
  const long long partner = book.pageCount() + 1 - own;
  const bool even = own % 2 == 0;
  const std::string ownHeader = "Page  " + std::to_string(own);
  const std::string partnerHeader = "Page  " + std::to_string(partner);
  require((even ? left : right)[0].text() == ownHeader, "the page stands on its side");
  require((even ? right : left)[0].text() == partnerHeader, "its partner is T + 1 − P");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemoryFile file;
  const std::string_view input = fuzz::textOf(data, size);
  const std::size_t split = input.find('\0');
  file.write(input.substr(0, split));
  std::string_view commands = split == std::string_view::npos ? "" : input.substr(split + 1);

  booklet::Book book;
  require(!book.loadBook(file.path()), "any regular file loads");
  const double highest = double(book.pageCount());
  while (!commands.empty()) {
    const std::size_t end = commands.find('\n');
    const std::string_view line = commands.substr(0, end);
    commands = end == std::string_view::npos ? "" : commands.substr(end + 1);
    if (line.empty()) continue;
    const std::string typed(line.substr(1));

    const int command = static_cast<unsigned char>(line[0]) % 4;
    // Whether the command showed the sheet side of the field it leaves; a command that
    // found no number in the field changes nothing and shows nothing.
    bool shown = true;
    switch (command) {
      case 0:
        book.setPageField(typed);
        book.ApplyTypedPage();
        shown = booklet::readNumber(typed).has_value();
        break;
      case 1:
      case 2: {
        // A step starts from the field as typed, or as the last command left it.
        if (line.size() > 1) book.setPageField(typed);
        const std::string before = book.pageField();
        const bool number = before.empty() || booklet::readNumber(before).has_value();
        command == 1 ? book.NextPage() : book.PreviousPage();
        const auto after = booklet::readNumber(book.pageField());
        shown = number;
        if (!number) {
          require(book.pageField() == before, "a step leaves a field without a number alone");
          break;
        }
        require(after.has_value(), "a step writes back a page the field reads as a number");
        require(booklet::Int(*after) <= highest, "a step never leaves the book");
        break;
      }
      default:
        book.setPageField(typed);
        book.PagesShow();
        break;
    }
    if (shown) checkSheetSide(book);
    const auto left = book.pageList(booklet::Side::Left);
    const auto right = book.pageList(booklet::Side::Right);
    require((left.size() == 36 || left.empty()) && right.size() == left.size(),
            "the page lists are 36 entries each or empty");
  }
  return 0;
}
