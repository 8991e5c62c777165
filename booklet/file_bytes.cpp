#include "booklet/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace booklet {

namespace {

// Closes a file descriptor when it goes out of scope.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Returns the index of the first c at or after from, or the text's size.
std::size_t findByte(std::string_view text, std::size_t from, std::size_t until, char c) {
  if (from >= until) return until;
  const void* found = std::memchr(text.data() + from, c, until - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : until;
}

}  // namespace

ssize_t readSome(int fd, char* into, std::size_t size) {
  ssize_t n;
  while ((n = ::read(fd, into, size)) < 0 && errno == EINTR) {
  }
  return n;
}

std::string tooLargeReason(std::uint64_t size, std::uint64_t limit) {
  return "it is too large (" + std::to_string(size) + " bytes; the limit is " +
         std::to_string(limit) + ")";
}

std::optional<std::string> openRegularFile(const std::string& path, std::uint64_t limit, int& fd,
                                           struct stat& node) {
  // A FIFO, a device or a folder is refused before it is opened: reading one could wait for
  // a writer forever, or never end.
  if (::stat(path.c_str(), &node) != 0) return std::strerror(errno);
  if (S_ISDIR(node.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(node.st_mode)) return "it is not a regular file";
  if (static_cast<std::uint64_t>(node.st_size) > limit) return tooLargeReason(node.st_size, limit);

  // Should the file have been swapped for a FIFO meanwhile, the open still does not wait.
  OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) return std::strerror(errno);
  if (::fstat(file.fd, &node) != 0) return std::strerror(errno);
  if (!S_ISREG(node.st_mode)) return "it is not a regular file";
  const auto size = static_cast<std::uint64_t>(node.st_size);
  if (size > limit) return tooLargeReason(size, limit);
  fd = std::exchange(file.fd, -1);
  return std::nullopt;
}

std::optional<std::string> readFileBytes(const std::string& path, std::string& bytes,
                                         std::uint64_t limit) {
  struct stat node {};
  int fd = -1;
  if (auto reason = openRegularFile(path, limit, fd, node)) return reason;
  const OpenFile file{fd};
  const auto size = static_cast<std::uint64_t>(node.st_size);

  std::string content;
  try {
    content.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < content.size()) {
      const ssize_t n = readSome(file.fd, content.data() + done, content.size() - done);
      if (n < 0) return std::strerror(errno);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    content.resize(done);
    // The file may have grown since fstat: the limit holds for what is read, too.
    char chunk[1 << 16];
    for (ssize_t n; (n = readSome(file.fd, chunk, sizeof chunk)) != 0;) {
      if (n < 0) return std::strerror(errno);
      if (content.size() + static_cast<std::size_t>(n) > limit) {
        return tooLargeReason(content.size() + static_cast<std::size_t>(n), limit);
      }
      content.append(chunk, static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    return "there is not enough memory to read it (" + std::to_string(size) + " bytes)";
  }
  bytes = std::move(content);
  return std::nullopt;
}

LineReader::LineReader(std::string_view text)
    : text_(text), nextCr_(findByte(text, 0, text.size(), '\r')) {}

std::string_view LineReader::next() {
  const std::size_t start = position_;
  const std::size_t size = text_.size();
  // memchr runs far faster than a byte loop; the next CR is remembered, since most texts
  // have one on every line or on none.
  if (nextCr_ < start) nextCr_ = findByte(text_, start, size, '\r');
  const std::size_t end = findByte(text_, start, nextCr_, '\n');
  position_ = end;
  if (position_ < size) {
    if (text_[position_] == '\r' && position_ + 1 < size && text_[position_ + 1] == '\n') {
      ++position_;
    }
    ++position_;
  }
  return text_.substr(start, end - start);
}

}  // namespace booklet
