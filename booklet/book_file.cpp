#include "booklet/book_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "booklet/book.h"
#include "booklet/file_bytes.h"
#include "booklet/utf8_check.h"

namespace booklet {
namespace {

constexpr int kTextRows = kRowsPerPage - 2;
// Offsets into the file are kept in 32 bits.
static_assert(kFileSizeLimit <= std::uint64_t{1} << 32);

bool isComment(std::string_view line) { return !line.empty() && line.front() == '#'; }

ssize_t readAt(int fd, char* into, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Returns how many bytes of the start of valid UTF-8 make whole characters.
std::size_t wholeCharacters(std::string_view start) {
  std::size_t next = start.size();  // just past the last lead byte
  while (next > 0 && (static_cast<unsigned char>(start[next - 1]) & 0xc0) == 0x80) --next;
  if (next == 0) return 0;
  const auto lead = static_cast<unsigned char>(start[next - 1]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
  return next - 1 + length <= start.size() ? start.size() : next - 1;
}

}  // namespace

// Follows the loading steps over the file's lines as they stream past, keeping of each line
// only where it lies and the three bytes that tell a comment and a page break; where long
// lines wrap, each text line is measured as it passes for the rows it takes.
class BookFile::Scanner {
 public:
  explicit Scanner(BookFile& book) : book_(book) {
    book_.pages_.emplace_back();
    if (book_.measure_) book_.rowsBefore_.emplace_back();
  }

  // Takes the line that lies at start … end of the file, its line end reaching to next, and
  // whose bytes are `bytes` where the book is wrapped.
  void line(std::uint64_t start, std::uint64_t end, std::uint64_t next, int first, int beforeLast,
            int last, std::string_view bytes) {
    if (breakPending_) {
      // The page break fills its page only when more text follows; its page closes.
      breakPending_ = false;
      closePage();
    }
    if (firstLine_) {
      // The first line is text whatever it holds.
      firstLine_ = false;
      addLine(start, next, bytes);
      return;
    }
    if (first != '#') {
      addLine(start, next, bytes);
      return;
    }
    const bool pageBreak = end - start >= 2 && (beforeLast == 'N' || beforeLast == 'n') &&
                           (last == 'P' || last == 'p');
    if (pageBreak) breakPending_ = true;
  }

  void finish() {
    // A page break on the last line leaves one empty entry.
    if (breakPending_ && ++rowsOnPage_ == kTextRows) closePage();
    book_.rowsOnLastPage_ = rowsOnPage_;
  }

 private:
  // A line of several rows may run on over pages; each page it goes on to counts the rows
  // of it laid on the pages before.
  void addLine(std::uint64_t start, std::uint64_t next, std::string_view bytes) {
    const std::size_t rows = book_.measure_ ? rowsOfLine(bytes, *book_.measure_) : 1;
    for (std::size_t row = 0; row < rows; ++row) {
      Page& page = book_.pages_.back();
      if (page.start == page.end) {
        page.start = static_cast<std::uint32_t>(start);
        if (book_.measure_) book_.rowsBefore_.back() = static_cast<std::uint32_t>(row);
      }
      page.end = static_cast<std::uint32_t>(next);
      ++rowsOnPage_;
      if (rowsOnPage_ == kTextRows) closePage();
    }
  }

  void closePage() {
    book_.pages_.emplace_back();
    if (book_.measure_) book_.rowsBefore_.emplace_back();
    rowsOnPage_ = 0;
  }

  BookFile& book_;
  bool firstLine_ = true;
  bool breakPending_ = false;
  int rowsOnPage_ = 0;
};

std::variant<std::shared_ptr<BookFile>, std::string> BookFile::open(
    const std::string& path, std::size_t readSize, std::shared_ptr<const RowMeasure> measure,
    const std::atomic<bool>* stop) {
  struct stat node {};
  int fd = -1;
  if (auto reason = openRegularFile(path, kFileSizeLimit, fd, node)) return *reason;
  std::shared_ptr<BookFile> book(new BookFile());
  book->fd_ = fd;
  book->readSize_ = std::max<std::size_t>(readSize, 1);
  book->path_ = path;
  book->device_ = node.st_dev;
  book->inode_ = node.st_ino;
  book->measure_ = std::move(measure);
  try {
    Scanner scanner(*book);
    const bool wrapped = book->measure_ != nullptr;
    std::string lineBytes;  // of the line being read, where the book is wrapped
    // No larger than the file needs, one byte over to see its end: a buffer of the whole
    // read size would be cleared page by page for a short book.
    const std::uint64_t needed = static_cast<std::uint64_t>(std::max<off_t>(node.st_size, 0)) + 1;
    std::string chunk(static_cast<std::size_t>(std::min<std::uint64_t>(book->readSize_, needed)),
                      '\0');
    std::uint64_t offset = 0;     // of the chunk in the file
    std::uint64_t lineStart = 0;  // of the line being read
    int first = -1, beforeLast = -1, last = -1;
    bool crEnded = false;  // the chunk before ended in a CR, which an LF may complete
    for (;;) {
      const ssize_t got = readSome(fd, chunk.data(), chunk.size());
      if (got < 0) return std::string(std::strerror(errno));
      if (got == 0) break;
      if (stop && stop->load(std::memory_order_relaxed)) return std::string(kStopped);
      if (offset + static_cast<std::uint64_t>(got) > kFileSizeLimit) {
        return tooLargeReason(offset + static_cast<std::uint64_t>(got), kFileSizeLimit);
      }
      const char* const data = chunk.data();
      const std::size_t size = static_cast<std::size_t>(got);
      std::size_t at = 0;
      if (crEnded && data[0] == '\n') at = 1;
      crEnded = false;
      if (at == 1) lineStart = offset + 1;
      while (at < size) {
        // The line's end: its first LF or CR; the CR is looked for only up to the LF.
        const void* lf = std::memchr(data + at, '\n', size - at);
        const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
        const void* cr = std::memchr(data + at, '\r', lfAt - at);
        const std::size_t endAt = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : lfAt;
        // What of the line lies in this chunk tells its first and last two bytes.
        const std::size_t from = std::max<std::uint64_t>(lineStart, offset) - offset;
        if (first < 0 && endAt > from) first = static_cast<unsigned char>(data[from]);
        if (endAt >= from + 2) {
          beforeLast = static_cast<unsigned char>(data[endAt - 2]);
          last = static_cast<unsigned char>(data[endAt - 1]);
        } else if (endAt == from + 1) {
          beforeLast = last;
          last = static_cast<unsigned char>(data[endAt - 1]);
        }
        // A line within the chunk is measured where it lies; one across chunks is gathered.
        std::string_view lineSeen;
        if (wrapped && (endAt == size || !lineBytes.empty())) {
          lineBytes.append(data + from, endAt - from);
          lineSeen = lineBytes;
        } else if (wrapped) {
          lineSeen = std::string_view(data + from, endAt - from);
        }
        if (endAt == size) break;  // the line goes on in the next chunk
        at = endAt + 1;
        if (data[endAt] == '\r') {
          if (at < size && data[at] == '\n') {
            ++at;
          } else if (at == size) {
            crEnded = true;
          }
        }
        // Measuring lines is what makes a wrapped book slow to lay out.
        if (wrapped && stop && stop->load(std::memory_order_relaxed)) {
          return std::string(kStopped);
        }
        scanner.line(lineStart, offset + endAt, offset + at, first, beforeLast, last, lineSeen);
        first = beforeLast = last = -1;
        lineBytes.clear();
        lineStart = offset + at;
      }
      offset += size;
    }
    // A last line without a line end still counts; an empty file is one empty line.
    if (lineStart < offset || offset == 0) {
      scanner.line(lineStart, offset, offset, first, beforeLast, last, lineBytes);
    }
    scanner.finish();
    book->size_ = offset;
  } catch (const std::bad_alloc&) {
    return std::string("there is not enough memory to lay it out");
  }
  struct stat now {};
  if (::fstat(fd, &now) != 0) return std::string(std::strerror(errno));
  if (static_cast<std::uint64_t>(now.st_size) != book->size_) {
    // A file whose size stood still while it was read gives a size that is not what it
    // holds, as the system's own files of its state do: it did not change, it is no text file.
    if (now.st_size == node.st_size && now.st_mtim.tv_sec == node.st_mtim.tv_sec &&
        now.st_mtim.tv_nsec == node.st_mtim.tv_nsec) {
      return "it holds " + std::to_string(book->size_) + " bytes where its size says " +
             std::to_string(now.st_size) + ": it is not an ordinary file";
    }
    return std::string("it changed while it was read");
  }
  book->modifiedSeconds_ = now.st_mtim.tv_sec;
  book->modifiedNanoseconds_ = now.st_mtim.tv_nsec;
  return book;
}

BookFile::~BookFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<const PageRows> BookFile::rowsOf(long long page, std::size_t longestRow) const {
  // A page of no more bytes than a row may hold has no line to cut: it reads, and is kept, whole.
  if (page < 0 || page >= openPages()) return std::make_shared<PageRows>();
  const Page& where = pages_[static_cast<std::size_t>(page)];
  // Wrapped rows are no wider than their column: each is read whole.
  if (where.end - where.start <= longestRow || measure_) longestRow = kWholeRows;
  {
    const std::lock_guard lock(cacheLock_);
    // The pages kept last are the likeliest to be asked for.
    for (auto cached = cache_.rbegin(); cached != cache_.rend(); ++cached) {
      if (cached->page == page && cached->longestRow == longestRow) return cached->rows;
    }
  }
  // Read unlocked, so one thread's read does not hold up another's cached page; two threads
  // that read the same page meanwhile get equal rows.
  auto rows = measure_                   ? readWrapped(page)
              : longestRow == kWholeRows ? read(page)
                                         : readCut(page, longestRow);
  keep(page, longestRow, rows);
  return rows;
}

bool BookFile::cached(long long page, std::size_t longestRow) const {
  return std::any_of(cache_.begin(), cache_.end(), [&](const CachedPage& cached) {
    return cached.page == page && cached.longestRow == longestRow;
  });
}

void BookFile::keep(long long page, std::size_t longestRow,
                    std::shared_ptr<const PageRows> rows) const {
  const std::lock_guard lock(cacheLock_);
  if (cache_.size() == kCachedPages) cache_.erase(cache_.begin());
  cache_.push_back({page, longestRow, std::move(rows)});
}

void BookFile::readAhead(const std::vector<long long>& pages, std::size_t longestRow) const {
  // The pages of a book whose lines wrap are read as rowsOf reads them, line by line.
  if (measure_) return;
  // A run is read whole, so it stays short of what the pages read last can hold.
  constexpr std::size_t kMostPagesPerRead = kCachedPages / 2;
  std::vector<long long> wanted;
  {
    const std::lock_guard lock(cacheLock_);
    for (const long long page : pages) {
      if (page < 0 || page >= openPages()) continue;
      const Page& where = pages_[static_cast<std::size_t>(page)];
      // Only the pages rowsOf reads with read() are read here, split as read() splits them;
      // pages of lines to cut are left to rowsOf, which streams them past in pieces.
      if (where.start == where.end || where.end - where.start > longestRow ||
          cached(page, kWholeRows) || (!wanted.empty() && wanted.back() == page)) {
        continue;
      }
      wanted.push_back(page);
    }
  }
  std::string run;
  for (std::size_t first = 0; first < wanted.size();) {
    std::size_t last = first;  // of the run of neighbouring pages from `first`
    while (last + 1 < wanted.size() && last + 1 - first < kMostPagesPerRead &&
           wanted[last + 1] == wanted[last] + 1) {
      ++last;
    }
    const std::uint64_t runStart = pages_[static_cast<std::size_t>(wanted[first])].start;
    const std::uint64_t runEnd = pages_[static_cast<std::size_t>(wanted[last])].end;
    run.resize(runEnd - runStart);
    const std::uint64_t got =
        static_cast<std::uint64_t>(std::max<ssize_t>(0, readAt(fd_, run.data(), run.size(), runStart)));
    for (std::size_t i = first; i <= last; ++i) {
      const Page& where = pages_[static_cast<std::size_t>(wanted[i])];
      // Rows the file no longer has read as empty, as read() reads them.
      const std::uint64_t end = std::min<std::uint64_t>(where.end, runStart + got);
      auto rows = std::make_shared<PageRows>();
      if (end > where.start) rows->bytes.assign(run, where.start - runStart, end - where.start);
      splitRows(*rows, where.start == 0);
      keep(wanted[i], kWholeRows, std::move(rows));
    }
    first = last + 1;
  }
}

std::shared_ptr<const PageRows> BookFile::read(long long page) const {
  auto rows = std::make_shared<PageRows>();
  const Page& where = pages_[static_cast<std::size_t>(page)];
  if (where.start == where.end) return rows;
  rows->bytes.resize(where.end - where.start);
  rows->bytes.resize(static_cast<std::size_t>(
      std::max<ssize_t>(0, readAt(fd_, rows->bytes.data(), rows->bytes.size(), where.start))));
  splitRows(*rows, where.start == 0);
  return rows;
}

void BookFile::splitRows(PageRows& rows, bool firstOfFile) {
  LineReader reader(rows.bytes);
  // The file's first line is text whatever it holds; other lines that begin with "#" are
  // the comments and page breaks between the rows.
  while (reader.hasMore() && rows.rows.size() < static_cast<std::size_t>(kTextRows)) {
    const std::string_view line = reader.next();
    if (firstOfFile || !isComment(line)) rows.rows.push_back(line);
    firstOfFile = false;
  }
  rows.parts.assign(rows.rows.size(), LinePart::Whole);
}

BookFile::WrappedRows BookFile::keptWrappedLine(std::uint64_t start) const {
  const std::lock_guard lock(wrappedLock_);
  for (const auto& [lineStart, rows] : wrappedLines_) {
    if (lineStart == start) return rows;
  }
  return nullptr;
}

BookFile::WrappedRows BookFile::wrappedLine(std::uint64_t start, std::string_view line) const {
  if (auto kept = keptWrappedLine(start)) return kept;
  auto rows = std::make_shared<const std::vector<std::string>>(wrapLine(line, *measure_));
  if (rows->size() >= static_cast<std::size_t>(kTextRows)) {
    const std::lock_guard lock(wrappedLock_);
    if (wrappedLines_.size() == kWrappedLinesKept) wrappedLines_.pop_front();
    wrappedLines_.emplace_back(start, rows);
  }
  return rows;
}

std::shared_ptr<const PageRows> BookFile::readWrapped(long long page) const {
  auto rows = std::make_shared<PageRows>();
  const Page& where = pages_[static_cast<std::size_t>(page)];
  if (where.start == where.end) return rows;
  const auto full = [&] { return rows->rows.size() == static_cast<std::size_t>(kTextRows); };
  const auto take = [&](const std::vector<std::string>& wrapped, std::size_t from) {
    for (std::size_t row = from; row < wrapped.size() && !full(); ++row) {
      rows->rows.push_back(rows->wrapped.emplace_back(wrapped[row]));
    }
  };
  std::size_t skipped = rowsBefore_[static_cast<std::size_t>(page)];
  // A page that a long line fills takes its rows from that line's, without reading it again.
  if (const auto kept = skipped > 0 ? keptWrappedLine(where.start) : nullptr;
      kept && kept->size() >= skipped + static_cast<std::size_t>(kTextRows)) {
    take(*kept, skipped);
    rows->parts.assign(rows->rows.size(), LinePart::Whole);
    return rows;
  }
  rows->bytes.resize(where.end - where.start);
  rows->bytes.resize(static_cast<std::size_t>(
      std::max<ssize_t>(0, readAt(fd_, rows->bytes.data(), rows->bytes.size(), where.start))));
  LineReader reader(rows->bytes);
  bool firstOfFile = where.start == 0;
  while (reader.hasMore() && !full()) {
    const std::string_view line = reader.next();
    const bool text = firstOfFile || !isComment(line);
    firstOfFile = false;
    if (!text) continue;
    if (skipped == 0 && measure_->fitsInRow(line)) {
      rows->rows.push_back(line);
      continue;
    }
    const std::uint64_t lineStart = where.start + std::uint64_t(line.data() - rows->bytes.data());
    take(*wrappedLine(lineStart, line), skipped);
    skipped = 0;
  }
  rows->parts.assign(rows->rows.size(), LinePart::Whole);
  return rows;
}

// Takes a page's lines as they stream past in pieces and keeps its rows as read() does, but
// of each line at most the longest row's bytes, and of a longer one whether the whole of it
// is UTF-8.
class BookFile::RowCollector {
 public:
  RowCollector(PageRows& rows, std::size_t longestRow, bool firstOfFile)
      : rows_(rows), longestRow_(longestRow), firstOfFile_(firstOfFile) {}

  bool full() const { return rows_.parts.size() == static_cast<std::size_t>(kTextRows); }

  // Takes the next bytes of the line, up to its line end.
  void add(std::string_view piece) {
    if (full() || piece.empty()) return;
    if (!lineBegun_) {
      lineBegun_ = true;
      // The file's first line is text whatever it holds.
      comment_ = !firstOfFile_ && piece.front() == '#';
    }
    if (comment_) return;
    const std::size_t room = longestRow_ - kept_;
    if (!cut_ && piece.size() > room) {
      // The line goes past what is kept of it: from here on it is checked as it passes.
      cut_ = true;
      check_.add(std::string_view(rows_.bytes).substr(lineStart_));
    }
    const std::size_t taken = std::min(room, piece.size());
    rows_.bytes.append(piece.data(), taken);
    kept_ += taken;
    if (cut_) check_.add(piece);
  }

  // Ends the line.
  void endLine() {
    if (full()) return;
    if (!comment_) {
      LinePart part = LinePart::Whole;
      if (cut_) {
        part = check_.valid() ? LinePart::StartOfUtf8 : LinePart::StartOfNonUtf8;
        // A character cut in two would read as a character the line does not hold.
        if (part == LinePart::StartOfUtf8) {
          kept_ = wholeCharacters(std::string_view(rows_.bytes).substr(lineStart_));
          rows_.bytes.resize(lineStart_ + kept_);
        }
      }
      rowSpans_.emplace_back(lineStart_, kept_);
      rows_.parts.push_back(part);
    }
    firstOfFile_ = false;
    lineBegun_ = comment_ = cut_ = false;
    kept_ = 0;
    check_ = {};
    lineStart_ = rows_.bytes.size();
  }

  // Ends the page: a last line without a line end still counts.
  void finish() {
    if (lineBegun_) endLine();
    for (const auto& [start, size] : rowSpans_) {
      rows_.rows.push_back(std::string_view(rows_.bytes).substr(start, size));
    }
  }

 private:
  PageRows& rows_;
  const std::size_t longestRow_;
  bool firstOfFile_;
  std::vector<std::pair<std::size_t, std::size_t>> rowSpans_;  // into bytes, which still grow
  std::size_t lineStart_ = 0;
  std::size_t kept_ = 0;
  bool lineBegun_ = false;
  bool comment_ = false;  // the comments and page breaks between the rows
  bool cut_ = false;
  Utf8Check check_;
};

std::shared_ptr<const PageRows> BookFile::readCut(long long page, std::size_t longestRow) const {
  auto rows = std::make_shared<PageRows>();
  const Page& where = pages_[static_cast<std::size_t>(page)];
  RowCollector collector(*rows, longestRow, where.start == 0);
  std::string chunk(std::min<std::uint64_t>(readSize_, where.end - where.start), '\0');
  bool crEnded = false;  // the chunk before ended in a CR, which an LF may complete
  for (std::uint64_t offset = where.start; offset < where.end && !collector.full();) {
    const ssize_t got = readAt(fd_, chunk.data(),
                               std::min<std::uint64_t>(chunk.size(), where.end - offset), offset);
    if (got <= 0) break;  // the rest of the page is gone from the file
    offset += static_cast<std::uint64_t>(got);
    const std::string_view data(chunk.data(), static_cast<std::size_t>(got));
    std::size_t at = crEnded && data.front() == '\n' ? 1 : 0;
    crEnded = false;
    while (at < data.size()) {
      // The line's end: its first LF or CR; the CR is looked for only up to the LF.
      const std::size_t lfAt = std::min(data.find('\n', at), data.size());
      const void* cr = std::memchr(data.data() + at, '\r', lfAt - at);
      const std::size_t endAt =
          cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data.data()) : lfAt;
      collector.add(data.substr(at, endAt - at));
      if (endAt == data.size()) break;  // the line goes on in the next chunk
      collector.endLine();
      at = endAt + 1;
      if (data[endAt] == '\r') {
        if (at < data.size() && data[at] == '\n') {
          ++at;
        } else if (at == data.size()) {
          crEnded = true;
        }
      }
    }
  }
  collector.finish();
  return rows;
}

bool BookFile::changedOnDisk() const {
  struct stat open {}, named {};
  if (::fstat(fd_, &open) != 0) return true;
  if (static_cast<std::uint64_t>(open.st_size) != size_ ||
      open.st_mtim.tv_sec != modifiedSeconds_ || open.st_mtim.tv_nsec != modifiedNanoseconds_) {
    return true;
  }
  // A book deleted meanwhile still reads as it was; one replaced by another file has changed.
  return ::stat(path_.c_str(), &named) == 0 && (named.st_dev != device_ || named.st_ino != inode_);
}

}  // namespace booklet
