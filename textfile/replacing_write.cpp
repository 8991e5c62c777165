#include "textfile/replacing_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textfile/file_calls.h"
#include "textfile/write_stage.h"

namespace textfile {

using namespace file_calls;

OpenedWrite ReplacingWrite::open(const WritePlace& place, const OldFile* old) {
  const int folder = place.folder.get();
  std::string temporaryName;
  // A new file gets the mode and access list that any program's new file gets there (the
  // folder's default list, else the process's mask); one that replaces a file starts closed
  // and takes the old one's.
  const int createMode = old ? 0600 : 0666;
  FileDescriptor file = unnamedFileIn(folder, createMode);
  if (!file && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // Where a file cannot be made without a name, it gets a temporary one.
    file = lockedTemporaryIn(folder, createMode, temporaryName);
  }
  if (!file) return std::strerror(errno);
  auto write = std::make_unique<ReplacingWrite>(place, std::move(file), temporaryName, !old);
  if (!old) return write;
  const int fd = write->file_.get();
  struct stat made {};
  const bool groupKept =
      ::fstat(fd, &made) == 0 &&
      (made.st_gid == static_cast<gid_t>(old->group) ||
       ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(old->group)) == 0);
  if (!groupKept) return std::strerror(EPERM);
  // The list inherited from the folder's default goes: the old file's alone stays, or none.
  if (!dropAccessList(fd) || ::fchmod(fd, static_cast<mode_t>(old->mode)) != 0) {
    return std::strerror(errno);
  }
  // After the mode: an access control list sets the group bits of the mode itself.
  if (!copyExtendedAttributes(old->attributesFrom, fd)) {
    return "its extended attributes could not be kept";
  }
  return write;
}

ReplacingWrite::~ReplacingWrite() { abandon(); }

WriteFailure ReplacingWrite::write(std::string_view bytes) {
  if (const int error = writeAll(file_.get(), bytes)) return std::strerror(error);
  return std::nullopt;
}

WriteFailure ReplacingWrite::commit() {
  if (::fsync(file_.get()) != 0) return std::strerror(errno);
  const int folder = place_.folder.get();
  const char* target = place_.name.c_str();
  if (temporaryName_.empty()) {
    if (newTarget_) {
      // Takes the name only while no other file has it.
      const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
      if (::linkat(AT_FDCWD, self.c_str(), folder, target, AT_SYMLINK_FOLLOW) != 0) {
        return errno == EEXIST ? "another program made it while it was being written"
                               : std::strerror(errno);
      }
      syncFolder(folder);
      file_.reset();
      return std::nullopt;
    }
    temporaryName_ = nameUnnamedFile(file_.get(), folder, kTemporaryPrefix);
    if (temporaryName_.empty()) return std::strerror(errno);
    reachWriteStage(WriteStage::TemporaryNamed);
  } else if (newTarget_) {
    if (::renameat2(folder, temporaryName_.c_str(), folder, target, RENAME_NOREPLACE) == 0) {
      temporaryName_.clear();
      syncFolder(folder);
      file_.reset();
      return std::nullopt;
    }
    if (errno == EEXIST) return "another program made it while it was being written";
    if (errno != EINVAL) return std::strerror(errno);
  }
  if (::renameat(folder, temporaryName_.c_str(), folder, target) != 0) return std::strerror(errno);
  temporaryName_.clear();
  reachWriteStage(WriteStage::Renamed);
  // The rename itself lasts only once the folder is synced.
  syncFolder(folder);
  file_.reset();
  return std::nullopt;
}

std::optional<std::string> ReplacingWrite::abandon() {
  file_.reset();
  if (!temporaryName_.empty()) ::unlinkat(place_.folder.get(), temporaryName_.c_str(), 0);
  temporaryName_.clear();
  return std::nullopt;
}

}  // namespace textfile
