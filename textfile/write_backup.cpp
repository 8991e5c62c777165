#include "textfile/write_backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "textfile/file_calls.h"
#include "textfile/user_folders.h"
#include "textfile/write_stage.h"

namespace textfile {

using namespace file_calls;

namespace {

std::string hex(unsigned long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", value);
  return text;
}

// The start of the name of every backup of one file.
std::string backupPrefixFor(unsigned long long device, unsigned long long inode) {
  return std::string(kBackupPrefix) + hex(device) + "-" + hex(inode) + "-";
}

// Where a backup goes when the target's folder takes no new file: $XDG_STATE_HOME/foliora,
// by default ~/.local/state/foliora. Empty when no home folder is known.
std::string stateFolder() { return programFolder("XDG_STATE_HOME", ".local/state"); }

// Opens the state folder, made where it is missing; -1 with errno set when there is none.
FileDescriptor openStateFolder(std::string& path) {
  path = stateFolder();
  const int error = path.empty() ? ENOENT : makeFolders(path);
  if (error) {
    errno = error;
    return FileDescriptor();
  }
  return FileDescriptor(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Makes the backup's file in the folder: without a name where the file system can, so that
// it takes its name only once it is whole; else under a temporary name. temporaryName learns
// that name.
FileDescriptor newBackupFile(int folder, std::string& temporaryName) {
  temporaryName.clear();
  FileDescriptor fd = unnamedFileIn(folder, 0600);
  if (fd || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  return lockedTemporaryIn(folder, 0600, temporaryName);
}

bool mayNotAddFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

WriteFailure WriteBackup::make(const WritePlace& place, int file, long long size, int mode,
                               bool inStateFolder) {
  struct stat old {};
  if (::fstat(file, &old) != 0) return std::strerror(errno);
  const auto keptAside = [](int error) {
    return std::string("the old content could not be kept aside: ") + std::strerror(error);
  };
  std::string folderPath = place.folderPath;
  std::string temporaryName;
  if (!inStateFolder) {
    folder_.reset(::fcntl(place.folder.get(), F_DUPFD_CLOEXEC, 0));
    if (folder_) file_ = newBackupFile(folder_.get(), temporaryName);
  }
  if (!file_ && (inStateFolder || mayNotAddFiles(errno))) {
    folder_ = openStateFolder(folderPath);
    if (folder_) file_ = newBackupFile(folder_.get(), temporaryName);
  }
  if (!file_) return keptAside(errno);
  // Removed with the backup if anything below fails.
  name_ = temporaryName;
  // No wider open than the file it keeps, whatever the folder's default access list says.
  int error = ::fchmod(file_.get(), static_cast<mode_t>(mode & 0600)) == 0 ? 0 : errno;
  if (!error && !dropAccessList(file_.get())) error = errno;
  if (!error) error = copyBytes(file, file_.get(), size);
  if (!error && ::fsync(file_.get()) != 0) error = errno;
  if (error) return keptAside(error);
  reachWriteStage(WriteStage::BackupWritten);
  // Named only now that it is whole and synced: a named backup always holds all the old bytes.
  const std::string prefix = backupPrefixFor(old.st_dev, old.st_ino);
  const std::string named = temporaryName.empty()
                                ? nameUnnamedFile(file_.get(), folder_.get(), prefix)
                                : renameToFreeName(folder_.get(), temporaryName, prefix);
  if (named.empty()) return keptAside(errno);
  name_ = named;
  path_ = inFolder(folderPath, name_);
  syncFolder(folder_.get());
  reachWriteStage(WriteStage::BackupNamed);
  return std::nullopt;
}

WriteBackup::~WriteBackup() {
  if (!kept_ && !name_.empty()) ::unlinkat(folder_.get(), name_.c_str(), 0);
}

namespace {

// A backup this user's run made: a file of its own, with no other name, open to no one else.
// One that another user put under the pattern is never offered.
bool isOwnBackup(int folder, const char* name) {
  struct stat backup {};
  return ::fstatat(folder, name, &backup, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(backup.st_mode) &&
         backup.st_uid == ::geteuid() && backup.st_nlink == 1 && (backup.st_mode & 077) == 0;
}

std::optional<std::string> backupIn(int folder, const std::string& folderPath,
                                    const std::string& prefix) {
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (!dir) {
    if (listed >= 0) ::close(listed);
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::string_view(entry->d_name).starts_with(prefix) && isOwnBackup(folder, entry->d_name)) {
      found = inFolder(folderPath, entry->d_name);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::optional<std::string> findEarlierBackup(const WritePlace& place, unsigned long long device,
                                             unsigned long long inode) {
  const std::string prefix = backupPrefixFor(device, inode);
  if (auto found = backupIn(place.folder.get(), place.folderPath, prefix)) return found;
  const std::string state = stateFolder();
  if (state.empty()) return std::nullopt;
  const FileDescriptor folder(::open(state.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return folder ? backupIn(folder.get(), state, prefix) : std::nullopt;
}

}  // namespace textfile
