/*
 * Holds an in-memory file from memfd_create, reachable by its /proc/self/fd path, whose contents
 * write replaces for each input.
 */
#include "fuzz/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include "fuzz/property.h"

namespace fuzz {

MemoryFile::MemoryFile() : fd_(memfd_create("book", 0)) {
  require(fd_ >= 0, "an in-memory file can be made");
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() { close(fd_); }

void MemoryFile::write(std::string_view bytes) {
  // Truncating first keeps a shorter input from leaving the previous input's tail.
  require(ftruncate(fd_, 0) == 0, "the in-memory file can be emptied");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
    require(written > 0, "the in-memory file can be written");
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace fuzz
