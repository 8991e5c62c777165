#include "textfile/write_backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "textfile/file_calls.h"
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
std::string stateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return inFolder(state, "foliora");
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = ::getpwuid(::geteuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return "";
  return inFolder(home, ".local/state/foliora");
}

// Makes a folder and the folders above it, each open to its owner alone; returns 0 or errno.
int makeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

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

// Makes a file of the pattern prefix + random letters in the folder, open to its owner alone;
// name learns its name.
FileDescriptor newNamedFile(int folder, const std::string& prefix, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = randomName(prefix);
    FileDescriptor fd(::openat(folder, name.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd || errno != EEXIST) return fd;
  }
  return FileDescriptor();
}

bool mayNotAddFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

WriteFailure WriteBackup::make(const WritePlace& place, int file, long long size, int mode,
                               bool inStateFolder) {
  struct stat old {};
  if (::fstat(file, &old) != 0) return std::strerror(errno);
  const std::string prefix = backupPrefixFor(old.st_dev, old.st_ino);
  const auto keptAside = [](int error) {
    return std::string("the old content could not be kept aside: ") + std::strerror(error);
  };
  std::string folderPath = place.folderPath;
  if (!inStateFolder) {
    folder_.reset(::fcntl(place.folder.get(), F_DUPFD_CLOEXEC, 0));
    if (folder_) file_ = newNamedFile(folder_.get(), prefix, name_);
  }
  if (!file_ && (inStateFolder || mayNotAddFiles(errno))) {
    folder_ = openStateFolder(folderPath);
    if (folder_) file_ = newNamedFile(folder_.get(), prefix, name_);
  }
  if (!file_) return keptAside(errno);
  path_ = inFolder(folderPath, name_);
  // No wider open than the file it keeps.
  int error = ::fchmod(file_.get(), static_cast<mode_t>(mode & 0600)) == 0 ? 0 : errno;
  if (!error) error = copyBytes(file, file_.get(), size);
  if (!error && ::fsync(file_.get()) != 0) error = errno;
  if (error) return keptAside(error);
  syncFolder(folder_.get());
  reachWriteStage(WriteStage::BackupNamed);
  return std::nullopt;
}

WriteBackup::~WriteBackup() {
  if (!kept_ && !name_.empty()) ::unlinkat(folder_.get(), name_.c_str(), 0);
}

std::optional<std::string> findEarlierBackup(const WritePlace& place, unsigned long long device,
                                             unsigned long long inode) {
  const std::string prefix = backupPrefixFor(device, inode);
  for (const std::string& folder : {place.folderPath, stateFolder()}) {
    if (folder.empty()) continue;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) continue;
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
      if (std::string_view(entry->d_name).starts_with(prefix)) {
        found = inFolder(folder, entry->d_name);
        break;
      }
    }
    ::closedir(dir);
    if (found) return found;
  }
  return std::nullopt;
}

}  // namespace textfile
