#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "booklet/entry.h"
#include "booklet/row_wrap.h"

namespace booklet {

// The text rows of one page, read from the book file when the page is asked for.
struct PageRows {
  std::string bytes;
  std::vector<std::string_view> rows;  // into bytes
  std::vector<LinePart> parts;         // of each row's line, beside rows
  std::deque<std::string> wrapped;     // the rows of lines laid out on several rows
};

// A book file laid out into pages without keeping its text: what stays in memory is where
// each page's text rows lie in the file (eight bytes a page, twelve where long lines wrap),
// the few pages read last and, where long lines wrap, the rows of the last two lines that
// filled a page or more.
// The file stays open, so a book renamed or deleted meanwhile still reads as it was laid out.
//
//   auto opened = BookFile::open(path);               // the file, or why it cannot be read
//   auto rows = std::get<0>(opened)->rowsOf(page);    // that page's text rows
class BookFile {
 public:
  // The most bytes a book file is read at once.
  static constexpr std::size_t kReadSize = std::size_t{1} << 20;

  // Reads the file once through, readSize bytes at a time, and lays it out; returns the
  // reason when it cannot be read. Any read size gives the same book. With a measure of rows,
  // a line too wide for a row takes as many rows as wrapLine gives it, and each line is held
  // whole while it is measured; without one, a line is one row, however long. Once stop
  // holds, which is looked at after each read and, with a measure, each line, it gives up and
  // returns kStopped.
  static std::variant<std::shared_ptr<BookFile>, std::string> open(
      const std::string& path, std::size_t readSize = kReadSize,
      std::shared_ptr<const RowMeasure> measure = nullptr, const std::atomic<bool>* stop = nullptr);
  static constexpr const char* kStopped = "its layout was stopped";
  ~BookFile();
  BookFile(const BookFile&) = delete;
  BookFile& operator=(const BookFile&) = delete;

  // How many pages were opened by the text: the last holds the text's end.
  long long openPages() const { return static_cast<long long>(pages_.size()); }

  // Entries of the last opened page after its header: text rows and the rows a page break
  // emptied.
  int rowsOnLastPage() const { return rowsOnLastPage_; }

  // Returns the text rows of an opened page (from 0), read from the file; rows past the
  // text rows are empty. Rows the file no longer has read as empty too. A line of more than
  // longestRow bytes gives a row of only its start: longestRow bytes, fewer where UTF-8 would
  // end inside a character; the rest of it is streamed past, never held. A book laid out with
  // a measure of rows reads its lines whole, each row of a wrapped line printed text (see
  // wrapLine). Safe to call from several threads at once.
  std::shared_ptr<const PageRows> rowsOf(long long page, std::size_t longestRow = kWholeRows) const;

  // Reads the rows of the given opened pages (from 0, in ascending order) into the pages read
  // last, with one read for each run of neighbouring pages, so that rowsOf then finds them:
  // a printed booklet reads its pages a few sheet sides at a time. Pages whose lines would be
  // cut at longestRow, pages read already and every page of a book whose lines wrap are left
  // to rowsOf. Safe to call from several threads at once.
  void readAhead(const std::vector<long long>& pages, std::size_t longestRow = kWholeRows) const;

  // Tells whether the file has changed since it was laid out: another size or modification
  // time, or another file at its path. A file deleted meanwhile has not: it reads on as it was.
  bool changedOnDisk() const;

 private:
  // Where a page's text rows lie: from its first row to the end of its last row's line end,
  // with any comments and page breaks between them. A page of no text rows has an empty range.
  struct Page {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
  };
  class Scanner;

  class RowCollector;

  BookFile() = default;
  std::shared_ptr<const PageRows> read(long long page) const;
  std::shared_ptr<const PageRows> readWrapped(long long page) const;
  using WrappedRows = std::shared_ptr<const std::vector<std::string>>;
  WrappedRows keptWrappedLine(std::uint64_t start) const;
  WrappedRows wrappedLine(std::uint64_t start, std::string_view line) const;
  static void splitRows(PageRows& rows, bool firstOfFile);
  bool cached(long long page, std::size_t longestRow) const;  // under cacheLock_
  void keep(long long page, std::size_t longestRow, std::shared_ptr<const PageRows> rows) const;
  std::shared_ptr<const PageRows> readCut(long long page, std::size_t longestRow) const;

  std::string path_;
  int fd_ = -1;
  std::size_t readSize_ = 0;  // the most bytes read at once
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::uint64_t size_ = 0;
  std::int64_t modifiedSeconds_ = 0;
  long modifiedNanoseconds_ = 0;
  std::deque<Page> pages_;  // grown in blocks: a book may have millions of pages
  // With a measure: of each page, the rows of its first line laid on the pages before it.
  std::shared_ptr<const RowMeasure> measure_;
  std::deque<std::uint32_t> rowsBefore_;
  // The rows of the lines wrapped last that fill a page or more, by where each line starts:
  // the pages of a line far longer than a page, read one after another or from both ends of
  // a booklet, read and measure it once.
  static constexpr std::size_t kWrappedLinesKept = 2;
  mutable std::mutex wrappedLock_;
  mutable std::deque<std::pair<std::uint64_t, WrappedRows>> wrappedLines_;
  int rowsOnLastPage_ = 0;
  // The pages read last: a window's list and a printed sheet side ask for a few pages
  // again and again, and a printed booklet reads the pages of several sheet sides at once
  // (readAhead). A printing thread and the window's share it, so it is locked.
  static constexpr std::size_t kCachedPages = 48;
  mutable std::mutex cacheLock_;
  struct CachedPage {
    long long page;
    std::size_t longestRow;
    std::shared_ptr<const PageRows> rows;
  };
  mutable std::vector<CachedPage> cache_;
};

}  // namespace booklet
