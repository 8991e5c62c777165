#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// A regular file that lives in memory only, so a book can be loaded from each input through
// the same path a file on disk takes, without touching the disk.
class MemoryFile {
 public:
  MemoryFile();
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Replaces the file's bytes.
  void write(std::string_view bytes);

  // A path that opens the file.
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

}  // namespace fuzz
