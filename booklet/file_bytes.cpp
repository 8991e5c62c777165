#include "booklet/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace booklet {

std::optional<std::string> readFileBytes(const std::string& path, std::string& bytes) {
  // A folder opens for reading on some systems, and its reported size means nothing.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return std::strerror(EISDIR);
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) return std::strerror(errno);

  // Read straight into the result when the size is known; keep reading in chunks for
  // anything that has no size (a pipe) or that grew meanwhile.
  std::string content;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(file.get());
    std::rewind(file.get());
    if (size > 0) {
      content.resize(static_cast<std::size_t>(size));
      content.resize(std::fread(content.data(), 1, content.size(), file.get()));
    }
  }
  char chunk[1 << 14];
  while (!std::ferror(file.get()) && !std::feof(file.get())) {
    content.append(chunk, std::fread(chunk, 1, sizeof chunk, file.get()));
  }
  if (std::ferror(file.get())) return std::strerror(errno ? errno : EIO);
  bytes = std::move(content);
  return std::nullopt;
}

namespace {

// Returns the index of the first c at or after from, or the text's size.
std::size_t findByte(std::string_view text, std::size_t from, std::size_t until, char c) {
  if (from >= until) return until;
  const void* found = std::memchr(text.data() + from, c, until - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : until;
}

}  // namespace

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
