// Moves through a book with page-field strings and commands from the input, and checks after
// each command: Next and Previous leave a page field that reads back as a number and lies
// within the book; the sheet side is 36 entries a side, or none when the field holds no
// number; a whole page P of the book stands beside its partner, the even one on the left:
// T + 1 − P in one booklet, the pair the signature rule gives in signatures of S sheets.
// Whenever S changes, the rule is checked over the whole book: it pairs every page with
// another page of its signature, both ways, each sheet side once, and the back of a sheet
// holds P + 1 and partner − 1 of its front.
//
// Input: the book's bytes, a NUL, then one command a line: its first byte picks the command
// (typed page, Next, Previous, show, sheets per signature), the rest of the line is typed
// into the page field, or read as the number of sheets per signature.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "booklet/book.h"
#include "booklet/numbers.h"
#include "booklet/signatures.h"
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
  const long long total = book.pageCount();
  const int sheets = book.sheetsPerSignature();
  const long long partner = booklet::partnerPage(own, total, sheets);
  const bool even = own % 2 == 0;
  const std::string ownHeader = "Page  " + std::to_string(own);
  const std::string partnerHeader = "Page  " + std::to_string(partner);
  require((even ? left : right)[0].text() == ownHeader, "the page stands on its side");
  require((even ? right : left)[0].text() == partnerHeader, "its partner is the rule's");
  if (sheets == 0) require(partner == total + 1 - own, "one booklet pairs P with T + 1 − P");
}

// Checks the signature rule over every page of a book of the given length.
void checkSignatures(long long total, int sheets) {
  std::vector<bool> onASide(static_cast<std::size_t>(total) + 1, false);
  long long signatures = 0;
  for (long long page = 1; page <= total; ++page) {
    const booklet::Signature signature = booklet::signatureOf(page, total, sheets);
    const long long partner = booklet::partnerPage(page, total, sheets);
    if (signature.firstPage == page) ++signatures;
    require(signature.pageCount % 4 == 0 && signature.firstPage <= page &&
                page < signature.firstPage + signature.pageCount,
            "a signature is whole sheets and holds its page");
    require(sheets == 0 || signature.pageCount <= 4LL * sheets,
            "a signature holds at most S sheets");
    require(partner != page && partner % 2 != page % 2, "a page is paired with another");
    require(booklet::signatureOf(partner, total, sheets).firstPage == signature.firstPage,
            "the partner is in the same signature");
    require(booklet::partnerPage(partner, total, sheets) == page, "the rule is an involution");
    if (page % 2 == 1) {
      require(booklet::partnerPage(page + 1, total, sheets) == partner - 1,
              "the back holds P + 1 and partner − 1");
      require(!onASide[page] && !onASide[partner], "each page is on one sheet side");
      onASide[page] = onASide[partner] = true;
    }
  }
  require(std::count(onASide.begin(), onASide.end(), true) == total, "every page is printed");
  require(signatures == booklet::signatureCount(total, sheets), "the signatures are counted");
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

    // The commands 0 to 3 repeat every four bytes but for 4, which sets the sheets per
    // signature, so seeds written as '0' … '3' and 'A' keep their meaning.
    if (static_cast<unsigned char>(line[0]) % 8 == 4) {
      int sheets = 0;
      std::from_chars(typed.data(), typed.data() + typed.size(), sheets);
      book.setSheetsPerSignature(sheets);
      require(book.sheetsPerSignature() == std::clamp(sheets, 0, booklet::kMaxSheetsPerSignature),
              "the sheets per signature are the given number, within 0 to the largest");
      checkSignatures(book.pageCount(), book.sheetsPerSignature());
      continue;
    }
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
