#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace textfile {

// Why a step of a write failed, in words that follow "Cannot write NAME: "; none when it went.
using WriteFailure = std::optional<std::string>;

// One way of getting new bytes into a user's file, from the moment it is open until it is
// committed or abandoned (see UserFileWriter, which chooses the way).
class FileWrite {
 public:
  virtual ~FileWrite() = default;

  // Appends bytes to the new content.
  virtual WriteFailure write(std::string_view bytes) = 0;

  // Makes the written bytes the file's content, synced to the disk.
  virtual WriteFailure commit() = 0;

  // Drops what was written. Returns what the user must still learn when the old content could
  // not be put back, as words to add to the failure ("; …"); none otherwise.
  virtual std::optional<std::string> abandon() = 0;
};

}  // namespace textfile

namespace textfile {

// A way of writing that is open, or why it could not be opened.
using OpenedWrite = std::variant<std::unique_ptr<FileWrite>, std::string>;

}  // namespace textfile
