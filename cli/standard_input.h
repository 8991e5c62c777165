#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "booklet/file_bytes.h"

namespace cli {

// A book read from standard input, kept aside in a temporary file that has no name, so that
// it is read as a regular file of a known size like any other book.
// Which of the standard streams were closed when the program started.
struct ClosedStreams {
  bool input = false;
  bool output = false;
};

// Opens /dev/null on each of descriptors 0–2 that is closed, so that no file opened later
// takes its number and is read as the book or written as the output; says which were closed.
ClosedStreams openClosedStandardStreams();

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
