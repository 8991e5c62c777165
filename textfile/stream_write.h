#pragma once

#include "textfile/file_descriptor.h"
#include "textfile/file_write.h"
#include "textfile/write_place.h"

namespace textfile {

// Writes into a FIFO, a device or an open descriptor as it comes: nothing written can be taken
// back, and nothing is replaced.
class StreamWrite : public FileWrite {
 public:
  // Opens what stands at the place without waiting for a reader; a FIFO that no program reads
  // is refused at once.
  static OpenedWrite open(const WritePlace& place);

  // Into a descriptor that its owner keeps open.
  explicit StreamWrite(int borrowed) : fd_(borrowed) {}
  explicit StreamWrite(FileDescriptor owned) : owned_(std::move(owned)), fd_(owned_.get()) {}

  WriteFailure write(std::string_view bytes) override;
  WriteFailure commit() override;
  std::optional<std::string> abandon() override { return std::nullopt; }

 private:
  FileDescriptor owned_;
  int fd_;
};

}  // namespace textfile
