#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace booklet {

// The largest file the program reads: far beyond any book, and still a size whose bytes fit
// in memory.
inline constexpr std::uint64_t kFileSizeLimit = std::uint64_t{1} << 30;

// Reads a whole regular file into bytes. Returns the reason when it cannot be read (missing,
// no permission, a folder; not a regular file, such as a FIFO or a device, which is refused
// without waiting for it; larger than limit, refused before anything is allocated; too
// little memory), and then leaves bytes as they were.
std::optional<std::string> readFileBytes(const std::string& path, std::string& bytes,
                                         std::uint64_t limit = kFileSizeLimit);

// Opens a regular file for reading without waiting on it, with the checks of readFileBytes.
// Returns the reason when it cannot be read; otherwise fd is open (the caller closes it) and
// node holds its status.
std::optional<std::string> openRegularFile(const std::string& path, std::uint64_t limit, int& fd,
                                           struct stat& node);

// Explains that a file is larger than the limit.
std::string tooLargeReason(std::uint64_t size, std::uint64_t limit);

// Reads what fd has, up to size bytes, again when a signal broke the read off. Returns the
// number of bytes read, or -1 with errno set.
ssize_t readSome(int fd, char* into, std::size_t size);

// Walks the lines of a text: LF, CRLF and a lone CR each end a line, a final line end
// adds no empty line, and a last line without a line end still counts.
class LineReader {
 public:
  explicit LineReader(std::string_view text);

  // Tells whether another line can be read.
  bool hasMore() const { return position_ < text_.size(); }

  // Returns the next line without its line end; an empty view once the text is done.
  std::string_view next();

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t nextCr_;  // the first CR at or after position_, or the text's size
};

}  // namespace booklet
