#include "booklet/book.h"

#include <new>

#include "booklet/file_bytes.h"
#include "booklet/numbers.h"

namespace booklet {
namespace {

// A later line that begins with "#" and ends in "NP", in either case, breaks the page.
bool isPageBreak(std::string_view line) {
  if (line.size() < 2 || line.front() != '#') return false;
  const char n = line[line.size() - 2];
  const char p = line[line.size() - 1];
  return (n == 'N' || n == 'n') && (p == 'P' || p == 'p');
}

bool isComment(std::string_view line) { return !line.empty() && line.front() == '#'; }

const std::string kEmptyEntry;

}  // namespace

std::string LoadFailure::message() const { return "Cannot read \"" + path + "\": " + reason; }

std::optional<LoadFailure> Book::LoadFile() {
  if (bookFilePath_.empty()) {
    lineCount_ = 0;
    return std::nullopt;
  }
  return loadBook(bookFilePath_);
}

std::optional<LoadFailure> Book::loadBook(const std::string& path) {
  std::string bytes;
  if (auto reason = readFileBytes(path, bytes)) return LoadFailure{path, *reason};
  // A book too large for the memory left is reported like any unreadable one; the book
  // shown before stays as it was.
  try {
    layOut(bytes);
  } catch (const std::bad_alloc&) {
    return LoadFailure{path, "there is not enough memory to lay it out"};
  }
  bookFilePath_ = path;
  return std::nullopt;
}

void Book::layOut(std::string_view bytes) {
  std::vector<std::string> lines;
  long long count = 0;
  long long pageCounter = 1;
  const auto appendHeader = [&] {
    lines.emplace_back("Page " + strForm(pageCounter));
    lines.emplace_back(" ");
    count += 2;
    ++pageCounter;
  };

  // The first line is text whatever it holds; an empty file reads as one empty line.
  LineReader reader(bytes);
  appendHeader();
  lines.emplace_back(reader.next());
  ++count;

  // After a page break the same emptied line fills the page until the next header.
  bool filling = false;
  std::string_view current;
  while (reader.hasMore()) {
    if (!filling) current = reader.next();
    if (isPageBreak(current)) {
      current = {};
      filling = true;
    }
    if (!isComment(current)) {
      lines.emplace_back(current);
      ++count;
    }
    if (count % kRowsPerPage == 0) {
      appendHeader();
      filling = false;
    }
  }

  // The count runs one ahead here, so a last page of a header and 33 lines also counts
  // the page after it. The book grows to the next multiple of four pages beyond that.
  ++count;
  const long long pagesInUse = count / kRowsPerPage + 1;
  const long long totalPages = kPagesPerSheet * (pagesInUse / kPagesPerSheet + 1);
  const long long lastIndex = kRowsPerPage * totalPages - 2;
  lines.emplace_back();
  lines.reserve(static_cast<std::size_t>(lastIndex + 1));
  for (long long i = count; i <= lastIndex; ++i) {
    if (i % kRowsPerPage != 0) {
      lines.emplace_back();
      ++count;
    } else {
      appendHeader();
      ++i;
    }
  }

  lines_ = std::move(lines);
  lineCount_ = count;
}

const std::string& Book::entryAt(double index) const {
  const double rounded = roundHalfEven(index);
  if (!(rounded >= 0) || rounded >= static_cast<double>(lines_.size())) return kEmptyEntry;
  return lines_[static_cast<std::size_t>(rounded)];
}

long long Book::pageCount() const { return static_cast<long long>(highestPage()); }

void Book::PagesShow() {
  auto& left = pageLists_[static_cast<int>(Side::Left)];
  auto& right = pageLists_[static_cast<int>(Side::Right)];
  left.clear();
  right.clear();
  const auto page = readNumber(pageField_);
  if (!page) return;

  // An even page stands on the left, an odd one on the right; its partner T + 1 − P
  // is found from the line count, which is one less than 36·T.
  const double start = kRowsPerPage * (*page - 1);
  auto& own = isWhole(*page / 2) ? left : right;
  auto& partner = &own == &left ? right : left;
  for (int row = 0; row < kRowsPerPage; ++row) own.push_back(entryAt(start + row));
  const double partnerStart =
      static_cast<double>(lineCount_.value_or(0)) - (start + kRowsPerPage) + 1;
  for (int row = 0; row < kRowsPerPage; ++row) partner.push_back(entryAt(partnerStart + row));
}

double Book::highestPage() const {
  if (!lineCount_) return 0;
  return kPagesPerSheet *
         Int((Int(static_cast<double>(*lineCount_) / kRowsPerPage) + 1) / kPagesPerSheet);
}

bool Book::stepPage(double step) {
  // Previous from page 1 stays there; only Next wraps, past the last page to page 1.
  if (!lineCount_) return false;
  if (pageField_.empty()) pageField_ = "0";
  const auto page = readNumber(pageField_);
  if (!page) return false;
  const double moved = *page + step;
  pageField_ = plainForm(moved);
  if (step < 0 && moved == 0) pageField_ = "1";
  if (Int(moved) > highestPage()) pageField_ = "1";
  return true;
}

void Book::NextPage() {
  if (stepPage(+1) && !bookFilePath_.empty()) PagesShow();
}

void Book::PreviousPage() {
  if (stepPage(-1) && !bookFilePath_.empty()) PagesShow();
}

void Book::ApplyTypedPage() {
  const auto page = readNumber(pageField_);
  if (!page || !lineCount_) return;
  if (Int(*page) > highestPage()) pageField_ = "1";
  if (!bookFilePath_.empty()) PagesShow();
}

}  // namespace booklet
