#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "booklet/file_bytes.h"

namespace cli {

// A book read from standard input, kept aside in a temporary file that has no name, so that
// it is read as a regular file of a known size like any other book.
class SpooledInput {
 public:
  SpooledInput() = default;
  ~SpooledInput();
  SpooledInput(const SpooledInput&) = delete;
  SpooledInput& operator=(const SpooledInput&) = delete;

  // Copies everything from fd into the temporary file. Returns why it could not: more than
  // limit bytes, no temporary file, a failed read, or a stop requested while it waited.
  std::optional<std::string> spool(int fd, std::uint64_t limit = booklet::kFileSizeLimit);

  // Returns a path that opens the kept copy.
  std::string path() const;

 private:
  int fd_ = -1;
};

}  // namespace cli
