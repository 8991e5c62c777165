#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "booklet/entry.h"
#include "booklet/row_wrap.h"

namespace booklet {

class BookFile;
struct PageRows;

inline constexpr int kRowsPerPage = 36;
inline constexpr int kPagesPerSheet = 4;

// Which of the two pages of a sheet side a page list holds.
enum class Side { Left = 0, Right = 1 };

// The two pages of one sheet side, 36 rows each, left page first; empty when there is no
// such sheet side. The rows stay readable while the sheet side lasts, whatever the book
// does meanwhile.
struct SheetSide {
  std::vector<Entry> left;
  std::vector<Entry> right;
};

// Why a book file could not be laid out.
struct LoadFailure {
  std::string path;
  std::string reason;

  // Names the file and the reason in one line, for a message box or standard error.
  std::string message() const;
};

// A book laid out as folded sheets: the book line list, the line count, the page field
// and the two page lists of the current sheet side. Page k of the list occupies entries
// 36·(k−1) to 36·(k−1)+35; a book has a multiple of four pages.
//
// The book keeps its file open and, of its text, only where each page's rows lie in it: a
// page's rows are read from the file when the page is asked for. Headers and blank entries
// are made when they are read, so a page break or an empty line costs no memory of its own.
class Book {
 public:
  // Lays the book out again from its file. With no file chosen, only the line count
  // changes, to 0. A file that cannot be read changes nothing.
  std::optional<LoadFailure> LoadFile();

  // Makes path the book file and lays it out. A file that cannot be read changes
  // nothing, the book file path included.
  std::optional<LoadFailure> loadBook(const std::string& path);

  // A book file laid out by prepare, ready for adopt.
  struct Prepared {
    std::string path;
    std::shared_ptr<const BookFile> file;
  };

  // Lays a book file out as loadBook would, without touching any book: with a row measure
  // that makes a large book slow to lay out, a window runs this on a thread of its own and
  // goes on showing the book as it was. Any thread may call it. Once stop holds, it gives up
  // soon after (BookFile::open).
  static std::variant<LoadFailure, Prepared> prepare(const std::string& path,
                                                     std::shared_ptr<const RowMeasure> measure,
                                                     const std::atomic<bool>* stop = nullptr);

  // Takes a prepared layout as the book's own, its file as the book file.
  void adopt(Prepared prepared);

  // Grows by one each time the book is laid out: a layout prepared from an older version
  // is older than the book, and is not to be adopted.
  std::uint64_t layoutVersion() const { return layoutVersion_; }

  // Fills both page lists with the current page and its partner page of the sheet side.
  // A page field that holds no number leaves both lists empty.
  void PagesShow();

  // Returns the sheet side of a page (from 1) as PagesShow shows it, by the book's sheets
  // per signature, without touching the page field or the page lists. A line of more than
  // longestRow bytes gives a row of only its start (Entry::part), for printing, which needs
  // no more of a line than its column shows. Several threads may ask at once, while nothing
  // changes the book.
  SheetSide sheetSideOf(long long page, std::size_t longestRow = kWholeRows) const;

  // Reads the rows of the sheet sides of the given pages from the file with a few reads for
  // them all, so that sheetSideOf then finds them read: a printed booklet asks for its sheet
  // sides a few at a time. Several threads may ask at once, while nothing changes the book.
  void readAhead(std::span<const long long> pages, std::size_t longestRow = kWholeRows) const;

  // Moves to the next page, wrapping past the last page to page 1.
  void NextPage();

  // Moves to the previous page, staying on page 1.
  void PreviousPage();

  // Takes the page typed into the page field, correcting a page past the end to 1.
  void ApplyTypedPage();

  const std::string& bookFilePath() const { return bookFilePath_; }
  std::optional<long long> lineCount() const { return lineCount_; }
  const std::string& pageField() const { return pageField_; }
  void setPageField(std::string text) { pageField_ = std::move(text); }

  // The number of entries of the book line list: 36·T − 1 once a book is laid out.
  long long entryCount() const;

  // Returns the entry at an index of the book line list; an empty entry below 0 and past
  // the end. A line of more than longestRow bytes gives only its start, as in sheetSideOf.
  Entry entry(long long index, std::size_t longestRow = kWholeRows) const;

  // The 36 entries of a page list, or none when the page field held no number.
  std::span<const Entry> pageList(Side side) const;

  // Returns the total page count T of the laid-out book (0 before any load).
  long long pageCount() const;

  // Tells whether the book file has changed since it was laid out (never before a load).
  bool changedOnDisk() const;

  // How rows are measured when long lines wrap; none, the start value, keeps each line one
  // row, cut at its column's edge. Takes effect when the book is laid out next.
  const std::shared_ptr<const RowMeasure>& rowMeasure() const { return rowMeasure_; }
  void setRowMeasure(std::shared_ptr<const RowMeasure> measure) {
    rowMeasure_ = std::move(measure);
  }

  // How many sheets fold together as one signature; 0, the start value, makes the whole
  // book one booklet. PagesShow pairs pages by it (booklet/signatures.h). A value outside
  // 0 … kMaxSheetsPerSignature is taken as the nearest one inside.
  int sheetsPerSignature() const { return sheetsPerSignature_; }
  void setSheetsPerSignature(int sheets);

 private:
  struct Layout {
    std::shared_ptr<const BookFile> file;
    long long totalPages = 0;
  };
  using PageList = std::array<Entry, kRowsPerPage>;

  static Layout layOut(std::shared_ptr<const BookFile> file);
  // The rows of the page read last by one run of entryAtRounded calls: the 36 rows of a
  // page list come from one or two pages.
  struct PageSeen {
    long long page = -1;
    std::shared_ptr<const PageRows> rows;
  };
  Entry entryAtRounded(double index, std::size_t longestRow, PageSeen& seen) const;
  void fillSheetSide(double page, PageList& left, PageList& right, std::size_t longestRow) const;
  long long pageOfFirstRow(double start) const;
  double partnerStart(double start) const;
  double highestPage() const;
  bool stepPage(double step);

  std::string bookFilePath_;
  Layout layout_;
  std::optional<long long> lineCount_;
  std::string pageField_ = "1";
  std::array<PageList, 2> pageLists_;
  bool pagesShown_ = false;
  int sheetsPerSignature_ = 0;
  std::shared_ptr<const RowMeasure> rowMeasure_;
  std::uint64_t layoutVersion_ = 0;
};

}  // namespace booklet
