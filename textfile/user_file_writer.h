#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace textfile {

// Writes a file the user named, whole, so that a failure never costs the user the old file.
// Every program write of a user's file goes through here, streamed or all at once:
//
//   UserFileWriter writer;
//   if (!writer.open(path) || !writer.write(bytes) || !writer.commit()) report(writer.failure());
//
// What open() finds at the path decides how the bytes get there:
// - a regular file that the writer owns, with no other name (hard link), or no file yet: the
//   bytes go to a temporary file in the same folder, which is synced and then renamed over
//   the old one; the old file's mode (and group, where it can be kept) stays;
// - a regular file with other names, owned by another user, or in a folder that refuses new
//   files: written in place, so the other names and the owner stay. The old bytes are kept
//   aside first (in memory when small, else in a temporary copy), each new stretch is reserved
//   on disk before it is written, the file is cut to the new length only at commit(), and on
//   any failure the old bytes are put back;
// - a file that no one may write (no write permission bit, which holds for the superuser too),
//   or that the writer may not write: refused, untouched;
// - a FIFO or a device: opened without blocking and written into, never replaced; a FIFO that
//   no program is reading is refused at once;
// - a folder, a socket, a link to a missing file: refused.
// A full disk, a file-size limit or any other system failure is reported with the system's
// reason, and the old file stays as it was.
class UserFileWriter {
 public:
  // Below this size the old bytes of a file written in place are kept in memory.
  static constexpr std::size_t kOldBytesKeptInMemory = 16u << 20;

  // oldBytesKeptInMemory: up to what size the old bytes of a file written in place are kept
  // in memory rather than in a temporary copy.
  explicit UserFileWriter(std::size_t oldBytesKeptInMemory = kOldBytesKeptInMemory);
  // Abandons whatever was not committed (see abandon()).
  ~UserFileWriter();
  UserFileWriter(const UserFileWriter&) = delete;
  UserFileWriter& operator=(const UserFileWriter&) = delete;

  // Checks the target and gets ready to write it; nothing of it changes yet. Returns false,
  // with failure() set, when it may not or cannot be written.
  bool open(const std::string& path);

  // Appends bytes to the new content. Returns false, with failure() set, once anything has
  // failed; the old file is then back as it was.
  bool write(std::string_view bytes);

  // Makes the written bytes the file's content, synced to the disk. Returns false, with
  // failure() set, when that fails; the old file is then back as it was.
  bool commit();

  // Drops what was written since open(): removes the temporary file, or puts the old bytes
  // of a file written in place back. Nothing can be written to a FIFO or device in a way
  // that could be taken back.
  void abandon();

  // Says what went wrong, in one line that names the file ("Cannot write "x": reason").
  const std::string& failure() const { return failure_; }

 private:
  enum class Way { Closed, Replace, InPlace, Stream };

  bool fail(const std::string& reason);
  bool failWithErrno();
  bool openReplacing(int mode, int groupToKeep);
  bool openInPlace();
  bool openStream();
  int writeInPlace(std::string_view bytes);
  bool keepOldBytes();
  std::optional<std::string> putOldBytesBack();
  void closeAll();

  std::size_t oldBytesKeptInMemory_;
  Way way_ = Way::Closed;
  std::string path_;    // as the user named it, for messages
  std::string target_;  // the file itself, links resolved
  std::string temporaryPath_;
  int fd_ = -1;
  int oldCopyFd_ = -1;
  std::string oldBytes_;
  long long oldSize_ = 0;
  long long written_ = 0;
  bool touched_ = false;           // a file written in place has changed since open()
  long long overwrittenUpTo_ = 0;  // the end of the old bytes it may have lost
  std::string failure_;
};

// Writes bytes as the whole new content of the file at path, by the rules of
// UserFileWriter. Returns why it could not, in one line that names the file.
std::optional<std::string> writeUserFile(const std::string& path, std::string_view bytes);

}  // namespace textfile
