#include "booklet/book.h"

#include <algorithm>
#include <cmath>

#include "booklet/book_file.h"
#include "booklet/numbers.h"
#include "booklet/signatures.h"

namespace booklet {
std::string LoadFailure::message() const { return "Cannot read \"" + path + "\": " + reason; }

std::optional<LoadFailure> Book::LoadFile() {
  if (bookFilePath_.empty()) {
    lineCount_ = 0;
    return std::nullopt;
  }
  return loadBook(bookFilePath_);
}

std::optional<LoadFailure> Book::loadBook(const std::string& path) {
  auto prepared = prepare(path, rowMeasure_);
  if (auto* failure = std::get_if<LoadFailure>(&prepared)) return std::move(*failure);
  adopt(std::get<Prepared>(std::move(prepared)));
  return std::nullopt;
}

std::variant<LoadFailure, Book::Prepared> Book::prepare(const std::string& path,
                                                        std::shared_ptr<const RowMeasure> measure,
                                                        const std::atomic<bool>* stop) {
  auto opened = BookFile::open(path, BookFile::kReadSize, std::move(measure), stop);
  if (auto* reason = std::get_if<std::string>(&opened)) return LoadFailure{path, *reason};
  return Prepared{path, std::get<std::shared_ptr<BookFile>>(std::move(opened))};
}

void Book::adopt(Prepared prepared) {
  layout_ = layOut(std::move(prepared.file));
  bookFilePath_ = std::move(prepared.path);
  lineCount_ = entryCount();
  ++layoutVersion_;
}

Book::Layout Book::layOut(std::shared_ptr<const BookFile> file) {
  // The count runs one ahead here, so a last page of a header and 33 lines also counts
  // the page after it. The book grows to the next multiple of four pages beyond that.
  Layout layout;
  const long long count =
      kRowsPerPage * (file->openPages() - 1) + 2 + file->rowsOnLastPage() + 1;
  const long long pagesInUse = count / kRowsPerPage + 1;
  layout.totalPages = kPagesPerSheet * (pagesInUse / kPagesPerSheet + 1);
  layout.file = std::move(file);
  return layout;
}

long long Book::entryCount() const {
  return layout_.totalPages ? kRowsPerPage * layout_.totalPages - 1 : 0;
}

Entry Book::entry(long long index, std::size_t longestRow) const {
  PageSeen none;
  return entryAtRounded(static_cast<double>(index), longestRow, none);
}

Entry Book::entryAtRounded(double index, std::size_t longestRow, PageSeen& seen) const {
  const double rounded = roundHalfEven(index);
  if (!(rounded >= 0) || rounded >= static_cast<double>(entryCount())) return Entry();
  const auto whole = static_cast<long long>(rounded);
  const long long page = whole / kRowsPerPage;
  const int row = static_cast<int>(whole % kRowsPerPage);
  if (row == 0) return Entry::pageHeader(page + 1);
  if (row == 1) return Entry(" ");
  // Every page holds a header, then its text rows, then blank entries up to its 34th row:
  // a page break empties the rest of its page, and the last page of text ends in blanks.
  if (page >= layout_.file->openPages()) return Entry();
  if (seen.page != page) seen = {page, layout_.file->rowsOf(page, longestRow)};
  const auto textRow = static_cast<std::size_t>(row - 2);
  if (textRow >= seen.rows->rows.size()) return Entry();
  return Entry(seen.rows, seen.rows->rows[textRow], seen.rows->parts[textRow]);
}

std::span<const Entry> Book::pageList(Side side) const {
  if (!pagesShown_) return {};
  return pageLists_[static_cast<int>(side)];
}

long long Book::pageCount() const { return static_cast<long long>(highestPage()); }

bool Book::changedOnDisk() const { return layout_.file && layout_.file->changedOnDisk(); }

void Book::setSheetsPerSignature(int sheets) {
  sheetsPerSignature_ = std::clamp(sheets, 0, kMaxSheetsPerSignature);
}

long long Book::pageOfFirstRow(double start) const {
  // A page with a fraction takes the signature of the page its list begins in; a list
  // that begins outside the book takes none (page 0).
  const double index = roundHalfEven(start);
  if (!(index >= 0) || index >= static_cast<double>(entryCount())) return 0;
  return static_cast<long long>(std::floor(index / kRowsPerPage)) + 1;
}

void Book::PagesShow() {
  pagesShown_ = false;
  const auto page = readNumber(pageField_);
  if (!page) return;
  fillSheetSide(*page, pageLists_[0], pageLists_[1], kWholeRows);
  pagesShown_ = true;
}

SheetSide Book::sheetSideOf(long long page, std::size_t longestRow) const {
  PageList left, right;
  fillSheetSide(static_cast<double>(page), left, right, longestRow);
  return {{left.begin(), left.end()}, {right.begin(), right.end()}};
}

void Book::fillSheetSide(double page, PageList& left, PageList& right,
                         std::size_t longestRow) const {
  // An even page stands on the left, an odd one on the right; its partner T + 1 − P
  // is found from the line count, which is one less than 36·T. Within a signature of
  // pages b + 1 … b + n the partner is b + n + 1 − (P − b), 36·(2b + n − T) entries on.
  // The page is taken as the page field holds it: a page with a fraction shows rows from
  // two pages.
  const double start = kRowsPerPage * (page - 1);
  PageList& own = isWhole(page / 2) ? left : right;
  PageList& partner = &own == &left ? right : left;
  PageSeen seen;
  for (int row = 0; row < kRowsPerPage; ++row) {
    own[row] = entryAtRounded(start + row, longestRow, seen);
  }
  const double partnerFrom = partnerStart(start);
  for (int row = 0; row < kRowsPerPage; ++row) {
    partner[row] = entryAtRounded(partnerFrom + row, longestRow, seen);
  }
}

double Book::partnerStart(double start) const {
  // Where the partner page's rows start in the book line list, for a page whose rows start
  // at `start`.
  const Signature signature = signatureOf(pageOfFirstRow(start), pageCount(), sheetsPerSignature_);
  const double shift =
      static_cast<double>(kRowsPerPage) *
      static_cast<double>(2 * (signature.firstPage - 1) + signature.pageCount - pageCount());
  return static_cast<double>(lineCount_.value_or(0)) - (start + kRowsPerPage) + 1 + shift;
}

void Book::readAhead(std::span<const long long> pages, std::size_t longestRow) const {
  if (!layout_.file) return;
  // The rows of a whole page lie on one page of the file, its header and blank rows aside.
  std::vector<long long> filePages;
  filePages.reserve(2 * pages.size());
  for (const long long page : pages) {
    const double start = static_cast<double>(kRowsPerPage) * static_cast<double>(page - 1);
    filePages.push_back(page - 1);
    const double partner = roundHalfEven(partnerStart(start));
    if (partner >= 0) filePages.push_back(static_cast<long long>(partner) / kRowsPerPage);
  }
  std::sort(filePages.begin(), filePages.end());
  layout_.file->readAhead(filePages, longestRow);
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
  // The rules judge the page as the field will hold it: the written form keeps fifteen
  // significant digits, so a step to 4.999999999999999 is written, and read, as 5.
  pageField_ = plainForm(*page + step);
  const double moved = readNumber(pageField_).value_or(*page + step);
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
