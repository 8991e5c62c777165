#include "booklet/book_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "booklet/book.h"
#include "booklet/file_bytes.h"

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

}  // namespace

// Follows the loading steps over the file's lines as they stream past, keeping of each line
// only where it lies and the three bytes that tell a comment and a page break.
class BookFile::Scanner {
 public:
  explicit Scanner(BookFile& book) : book_(book) { book_.pages_.emplace_back(); }

  // Takes the line that lies at start … end of the file, its line end reaching to next.
  void line(std::uint64_t start, std::uint64_t end, std::uint64_t next, int first,
            int beforeLast, int last) {
    if (breakPending_) {
      // The page break fills its page only when more text follows; its page closes.
      breakPending_ = false;
      closePage();
    }
    if (firstLine_) {
      // The first line is text whatever it holds.
      firstLine_ = false;
      addRow(start, next);
      return;
    }
    if (first != '#') {
      addRow(start, next);
      if (rowsOnPage_ == kTextRows) closePage();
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
  void addRow(std::uint64_t start, std::uint64_t next) {
    Page& page = book_.pages_.back();
    if (page.start == page.end) page.start = static_cast<std::uint32_t>(start);
    page.end = static_cast<std::uint32_t>(next);
    ++rowsOnPage_;
  }

  void closePage() {
    book_.pages_.emplace_back();
    rowsOnPage_ = 0;
  }

  BookFile& book_;
  bool firstLine_ = true;
  bool breakPending_ = false;
  int rowsOnPage_ = 0;
};

std::variant<std::shared_ptr<BookFile>, std::string> BookFile::open(const std::string& path,
                                                                   std::size_t readSize) {
  struct stat node {};
  int fd = -1;
  if (auto reason = openRegularFile(path, kFileSizeLimit, fd, node)) return *reason;
  std::shared_ptr<BookFile> book(new BookFile());
  book->fd_ = fd;
  book->path_ = path;
  book->device_ = node.st_dev;
  book->inode_ = node.st_ino;
  try {
    Scanner scanner(*book);
    std::string chunk(std::max<std::size_t>(readSize, 1), '\0');
    std::uint64_t offset = 0;     // of the chunk in the file
    std::uint64_t lineStart = 0;  // of the line being read
    int first = -1, beforeLast = -1, last = -1;
    bool crEnded = false;  // the chunk before ended in a CR, which an LF may complete
    for (;;) {
      const ssize_t got = readSome(fd, chunk.data(), chunk.size());
      if (got < 0) return std::string(std::strerror(errno));
      if (got == 0) break;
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
        if (endAt == size) break;  // the line goes on in the next chunk
        at = endAt + 1;
        if (data[endAt] == '\r') {
          if (at < size && data[at] == '\n') {
            ++at;
          } else if (at == size) {
            crEnded = true;
          }
        }
        scanner.line(lineStart, offset + endAt, offset + at, first, beforeLast, last);
        first = beforeLast = last = -1;
        lineStart = offset + at;
      }
      offset += size;
    }
    // A last line without a line end still counts; an empty file is one empty line.
    if (lineStart < offset || offset == 0) {
      scanner.line(lineStart, offset, offset, first, beforeLast, last);
    }
    scanner.finish();
    book->size_ = offset;
  } catch (const std::bad_alloc&) {
    return std::string("there is not enough memory to lay it out");
  }
  struct stat now {};
  if (::fstat(fd, &now) != 0) return std::string(std::strerror(errno));
  if (static_cast<std::uint64_t>(now.st_size) != book->size_) {
    return std::string("it changed while it was read");
  }
  book->modifiedSeconds_ = now.st_mtim.tv_sec;
  book->modifiedNanoseconds_ = now.st_mtim.tv_nsec;
  return book;
}

BookFile::~BookFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<const PageRows> BookFile::rowsOf(long long page) const {
  {
    const std::lock_guard lock(cacheLock_);
    for (const auto& [cachedPage, rows] : cache_) {
      if (cachedPage == page) return rows;
    }
  }
  // Read unlocked, so one thread's read does not hold up another's cached page; two threads
  // that read the same page meanwhile get equal rows.
  auto rows = read(page);
  const std::lock_guard lock(cacheLock_);
  if (cache_.size() == kCachedPages) cache_.erase(cache_.begin());
  cache_.emplace_back(page, rows);
  return rows;
}

std::shared_ptr<const PageRows> BookFile::read(long long page) const {
  auto rows = std::make_shared<PageRows>();
  if (page < 0 || page >= openPages()) return rows;
  const Page& where = pages_[static_cast<std::size_t>(page)];
  if (where.start == where.end) return rows;
  rows->bytes.resize(where.end - where.start);
  rows->bytes.resize(static_cast<std::size_t>(
      std::max<ssize_t>(0, readAt(fd_, rows->bytes.data(), rows->bytes.size(), where.start))));
  LineReader reader(rows->bytes);
  // The file's first line is text whatever it holds; other lines that begin with "#" are
  // the comments and page breaks between the rows.
  bool firstOfFile = where.start == 0;
  while (reader.hasMore() && rows->rows.size() < static_cast<std::size_t>(kTextRows)) {
    const std::string_view line = reader.next();
    if (firstOfFile || !isComment(line)) rows->rows.push_back(line);
    firstOfFile = false;
  }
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
