#include "textfile/user_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "textfile/stop_request.h"

namespace textfile {
namespace {

// Names of the writer's own files: short and of one pattern, so that a target's long name
// never makes them too long, and a user can tell them apart.
constexpr std::string_view kTemporaryPrefix = ".foliora-";
constexpr std::string_view kBackupPrefix = ".foliora-backup-";

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string inFolder(const std::string& folder, std::string_view name) {
  return folder + (folder.ends_with('/') ? "" : "/") + std::string(name);
}

std::string hex(unsigned long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", value);
  return text;
}

// The start of the name of every backup of one file; the file is known by its device and
// inode, which stay while a file is written in place.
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

// Writes all of bytes at offset (or at the current position when offset is negative);
// returns 0 or the errno of the failure. written, when given, learns how many bytes went.
// A stoppable write, into a FIFO or device whose reader may stop reading, gives up once a stop
// is requested, so that the reader cannot hold the run forever; a write into a regular file
// never waits that way, and goes on so that old bytes can still be put back.
int writeAll(int fd, std::string_view bytes, long long offset = -1, std::size_t* written = nullptr,
             bool stoppable = false) {
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    // Checked before each write too: a stop asked for just before it would not cut it short.
    if (stoppable && stopRequested()) {
      error = EINTR;
      break;
    }
    const ssize_t n = offset < 0
                          ? ::write(fd, bytes.data() + done, bytes.size() - done)
                          : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + static_cast<long long>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (written) *written = done;
  return error;
}

// Copies size bytes from the start of one file to the start of another; returns 0 or errno.
int copyBytes(int from, int to, long long size) {
  char chunk[1 << 16];
  for (long long offset = 0; offset < size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<long long>(sizeof chunk, size - offset));
    const ssize_t n = ::pread(from, chunk, want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // the file shrank under us
    if (const int error =
            writeAll(to, std::string_view(chunk, static_cast<std::size_t>(n)), offset))
      return error;
    offset += n;
  }
  return 0;
}

// Syncs a file; a FIFO or device that cannot be synced has nothing to sync.
int syncFile(int fd) {
  if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP) return 0;
  return errno;
}

// Makes a change of a folder's names (a new, renamed or removed file) last.
void syncFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// The mode a new file gets: readable and writable by all, less the process's mask.
int newFileMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~static_cast<int>(mask);
}

// Reads one list or value of extended attributes, sized as the system says; false when the
// attribute cannot be read.
template <typename Call>
bool readAttribute(std::string& into, Call call) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    into.resize(static_cast<std::size_t>(size));
    const ssize_t got = call(into.data(), into.size());
    if (got >= 0) {
      into.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // grew meanwhile: ask again
  }
  return false;
}

// Gives the file to every extended attribute of the file from, the access control list
// among them; false when one cannot be given. A file system without extended attributes
// has none to give.
bool copyExtendedAttributes(int from, int to) {
  std::string names;
  if (!readAttribute(
          names, [&](char* list, std::size_t size) { return ::flistxattr(from, list, size); })) {
    return errno == ENOTSUP;
  }
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* name = names.c_str() + at;
    std::string value;
    std::string already;
    if (!readAttribute(value, [&](char* into, std::size_t size) {
          return ::fgetxattr(from, name, into, size);
        })) {
      return false;
    }
    // Some are given by the system itself (a security label); those need no copy.
    if (readAttribute(
            already,
            [&](char* into, std::size_t size) { return ::fgetxattr(to, name, into, size); }) &&
        already == value) {
      continue;
    }
    if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

// Whether a new file can be named through /proc/self/fd, as linkat needs.
bool procFdLinksWork() { return ::access("/proc/self/fd", X_OK) == 0; }

// Gives an unnamed file a free name of the writer's pattern in folder; returns the name or
// an empty string with errno set.
std::string nameUnnamedFile(int fd, const std::string& folder) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      for (unsigned char& byte : random) byte = static_cast<unsigned char>(std::rand());
    }
    std::string name(kTemporaryPrefix);
    for (const unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
    const std::string path = inFolder(folder, name);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return path;
    }
    if (errno != EEXIST) return "";
  }
  errno = EEXIST;
  return "";
}

// A write into a FIFO whose reader has gone must fail with EPIPE, not end the program; the
// signal it raises is held back while the write runs and then dropped.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~PipeSignalHeld() {
    if (!wasPending_) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) == -1 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool wasPending_;
};

}  // namespace

UserFileWriter::~UserFileWriter() { abandon(); }

bool UserFileWriter::fail(const std::string& reason) {
  if (failure_.empty()) failure_ = "Cannot write " + named_ + ": " + reason;
  return false;
}

bool UserFileWriter::failWithErrno() { return fail(std::strerror(errno)); }

bool UserFileWriter::open(const std::string& path) {
  abandon();
  named_ = "\"" + path + "\"";
  failure_.clear();
  notice_.clear();
  written_ = 0;
  overwrittenUpTo_ = 0;
  touched_ = false;
  if (path.empty()) return fail("no file name was given");
  try {
    // A path that another run swaps between the look and the lock is looked at again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      failure_.clear();
      newTarget_ = false;
      const Opened opened = openChecked(path);
      if (opened == Opened::Ready) return true;
      closeAll();
      if (opened == Opened::Refused) return false;
    }
    return fail("it keeps being replaced by another program");
  } catch (const std::exception& error) {
    closeAll();
    return fail(error.what());
  }
}

bool UserFileWriter::openDescriptor(int fd, const std::string& name) {
  abandon();
  named_ = name;
  failure_.clear();
  notice_.clear();
  written_ = 0;
  // A document's bytes would garble a terminal.
  if (::isatty(fd)) return fail("it is a terminal");
  fd_ = fd;
  ownsFd_ = false;
  way_ = Way::Stream;
  return true;
}

UserFileWriter::Opened UserFileWriter::openChecked(const std::string& path) {
  const auto outcome = [](bool ready) { return ready ? Opened::Ready : Opened::Refused; };
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) return outcome(failWithErrno());
    target_ = path;
    newTarget_ = true;
    return outcome(openReplacing(newFileMode(), -1, -1));
  }
  // A link is followed to its file, which is what gets written; the link stays.
  if (S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    struct stat node {};
    if (resolved) {
      target_ = resolved;
      std::free(resolved);
    } else if (errno == ENOENT && ::stat(path.c_str(), &node) == 0 && !S_ISREG(node.st_mode)) {
      // The system's links to an open pipe or socket (/dev/stdout, /dev/fd/1) name nothing in
      // a folder, yet open.
      target_ = path;
    } else {
      return outcome(
          fail(errno == ENOENT ? "it is a link to a missing file" : std::strerror(errno)));
    }
  } else {
    target_ = path;
  }

  struct stat file {};
  if (::stat(target_.c_str(), &file) != 0) return outcome(failWithErrno());
  if (S_ISDIR(file.st_mode)) return outcome(fail(std::strerror(EISDIR)));
  const bool ownedByWriter = file.st_uid == ::geteuid();
  // The superuser may write any file; one that no one may write stays as it is all the same.
  const auto writable = [&] {
    if ((file.st_mode & 0222) == 0 || (ownedByWriter && (file.st_mode & S_IWUSR) == 0)) {
      return fail("the file is read-only");
    }
    return ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) == 0 || failWithErrno();
  };
  if (!S_ISREG(file.st_mode)) return outcome(writable() && openStream());

  // Held open for the lock, and to read the file's flags and attributes.
  lockFd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (lockFd_ < 0 && errno == EACCES) {
    lockFd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }
  if (lockFd_ < 0) return outcome(failWithErrno());
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    return outcome(errno == EWOULDBLOCK ? fail("it is being written by another Foliora run")
                                        : failWithErrno());
  }
  // Another run may have put a new file in its place between the look and the lock.
  struct stat locked {};
  if (::fstat(lockFd_, &locked) != 0) return outcome(failWithErrno());
  if (locked.st_dev != file.st_dev || locked.st_ino != file.st_ino) return Opened::Again;
  file = locked;

  // Such a file would refuse the write only at its end, after all the work: it is refused now.
  int flags = 0;
  if (::ioctl(lockFd_, FS_IOC_GETFLAGS, &flags) == 0) {
    if (flags & FS_IMMUTABLE_FL) return outcome(fail("it is immutable"));
    if (flags & FS_APPEND_FL) return outcome(fail("it is append-only"));
  }
  if (!writable()) return Opened::Refused;

  noticeEarlierBackups(file.st_dev, file.st_ino);
  if (ownedByWriter && file.st_nlink == 1 &&
      openReplacing(static_cast<int>(file.st_mode & 07777), static_cast<int>(file.st_gid),
                    lockFd_)) {
    return Opened::Ready;
  }
  // Renaming a new file over this one would part it from its other names, its owner or its
  // attributes, or the folder takes no new file: the bytes go into the file itself.
  failure_.clear();
  return outcome(openInPlace());
}

bool UserFileWriter::openReplacing(int mode, int groupToKeep, int attributesFrom) {
  const std::string folder = folderOf(target_);
  int fd = procFdLinksWork() ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
                             : (errno = EOPNOTSUPP, -1);
  unnamed_ = fd >= 0;
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // Where a file cannot be made without a name, it gets a temporary one.
    std::string pattern = inFolder(folder, std::string(kTemporaryPrefix) + "XXXXXX");
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) temporaryPath_ = pattern;
  }
  if (fd < 0) return failWithErrno();
  fd_ = fd;
  struct stat made {};
  const bool groupKept =
      groupToKeep < 0 ||
      (::fstat(fd, &made) == 0 &&
       (made.st_gid == static_cast<gid_t>(groupToKeep) ||
        ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(groupToKeep)) == 0));
  if (!groupKept || ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    const bool ok = groupKept ? failWithErrno() : fail(std::strerror(EPERM));
    ::close(fd_);
    fd_ = -1;
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    return ok;
  }
  // After the mode: an access control list sets the group bits of the mode itself.
  if (attributesFrom >= 0 && !copyExtendedAttributes(attributesFrom, fd)) {
    const bool ok = fail("its extended attributes could not be kept");
    ::close(fd_);
    fd_ = -1;
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    return ok;
  }
  way_ = Way::Replace;
  return true;
}

bool UserFileWriter::openInPlace() {
  const int fd = ::open(target_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return failWithErrno();
  fd_ = fd;
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
    const bool ok = S_ISREG(file.st_mode) ? failWithErrno() : fail("the file changed meanwhile");
    closeAll();
    return ok;
  }
  oldSize_ = file.st_size;
  if (!makeBackup(static_cast<int>(file.st_mode))) {
    closeAll();
    return false;
  }
  way_ = Way::InPlace;
  return true;
}

bool UserFileWriter::makeBackup(int mode) {
  struct stat file {};
  if (::fstat(fd_, &file) != 0) return failWithErrno();
  const std::string name = backupPrefixFor(file.st_dev, file.st_ino) + "XXXXXX";
  std::string folder = folderOf(target_);
  std::string pattern = inFolder(folder, name);
  // mkostemp makes the file with O_EXCL, open to its owner alone.
  backupFd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (backupFd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    folder = stateFolder();
    const int error = folder.empty() ? ENOENT : makeFolders(folder);
    pattern = inFolder(folder, name);
    if (error == 0) {
      backupFd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    } else {
      errno = error;
    }
  }
  if (backupFd_ < 0) {
    return fail(std::string("the old content could not be kept aside: ") + std::strerror(errno));
  }
  backupPath_ = pattern;
  // No wider open than the file it keeps.
  int error = ::fchmod(backupFd_, static_cast<mode_t>(mode & 0600)) == 0 ? 0 : errno;
  if (!error) error = copyBytes(fd_, backupFd_, oldSize_);
  if (!error && ::fsync(backupFd_) != 0) error = errno;
  if (error) {
    return fail(std::string("the old content could not be kept aside: ") + std::strerror(error));
  }
  syncFolder(folder);
  return true;
}

void UserFileWriter::noticeEarlierBackups(unsigned long long device, unsigned long long inode) {
  const std::string prefix = backupPrefixFor(device, inode);
  for (const std::string& folder : {folderOf(target_), stateFolder()}) {
    if (folder.empty()) continue;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) continue;
    while (const dirent* entry = ::readdir(dir)) {
      if (std::string_view(entry->d_name).starts_with(prefix)) {
        notice_ = "An earlier write of " + named_ +
                  " was cut off; the content it replaced is kept in \"" +
                  inFolder(folder, entry->d_name) + "\"";
        break;
      }
    }
    ::closedir(dir);
    if (!notice_.empty()) return;
  }
}

bool UserFileWriter::openStream() {
  // Without O_NONBLOCK, opening a FIFO that no one reads would wait for a reader forever.
  const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENXIO) {
      struct stat node {};
      if (::stat(target_.c_str(), &node) == 0 && S_ISFIFO(node.st_mode)) {
        return fail("no program is reading from this FIFO (" + std::string(std::strerror(ENXIO)) +
                    ")");
      }
    }
    return failWithErrno();
  }
  fd_ = fd;
  // Once open, writes wait for a slow reader as any write does.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const bool ok = failWithErrno();
    closeAll();
    return ok;
  }
  way_ = Way::Stream;
  return true;
}

bool UserFileWriter::write(std::string_view bytes) {
  if (!failure_.empty()) return false;
  if (way_ == Way::Closed) return fail("it is not open for writing");
  int error = 0;
  if (way_ == Way::InPlace && !bytes.empty()) {
    touched_ = true;
    // Reserving the new stretch first means a full disk shows before any old byte is lost;
    // where the file system cannot reserve, the write itself finds out.
    error = ::posix_fallocate(fd_, static_cast<off_t>(written_), static_cast<off_t>(bytes.size()));
    if (error == EOPNOTSUPP || error == EINVAL) error = 0;
    if (!error) {
      std::size_t done = 0;
      error = writeAll(fd_, bytes, written_, &done);
      overwrittenUpTo_ = std::max(overwrittenUpTo_, written_ + static_cast<long long>(done));
    }
  } else {
    std::optional<PipeSignalHeld> held;
    if (way_ == Way::Stream) held.emplace();
    error = writeAll(fd_, bytes, -1, nullptr, way_ == Way::Stream);
  }
  if (error) {
    fail(std::strerror(error));
    abandon();
    return false;
  }
  written_ += static_cast<long long>(bytes.size());
  return true;
}

bool UserFileWriter::commitReplacing() {
  if (::fsync(fd_) != 0) return failWithErrno();
  const std::string folder = folderOf(target_);
  if (unnamed_) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (newTarget_) {
      // Takes the name only while no other file has it.
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return errno == EEXIST ? fail("another program made it while it was being written")
                               : failWithErrno();
      }
      syncFolder(folder);
      return true;
    }
    temporaryPath_ = nameUnnamedFile(fd_, folder);
    if (temporaryPath_.empty()) return failWithErrno();
  } else if (newTarget_) {
    if (::renameat2(AT_FDCWD, temporaryPath_.c_str(), AT_FDCWD, target_.c_str(),
                    RENAME_NOREPLACE) == 0) {
      temporaryPath_.clear();
      syncFolder(folder);
      return true;
    }
    if (errno == EEXIST) return fail("another program made it while it was being written");
    if (errno != EINVAL) return failWithErrno();
  }
  if (::rename(temporaryPath_.c_str(), target_.c_str()) != 0) return failWithErrno();
  temporaryPath_.clear();
  // The rename itself lasts only once the folder is synced.
  syncFolder(folder);
  return true;
}

bool UserFileWriter::commit() {
  if (way_ == Way::Closed) return failure_.empty() ? fail("it is not open for writing") : false;
  if (!failure_.empty()) {
    abandon();
    return false;
  }
  bool ok = true;
  try {
    switch (way_) {
      case Way::Replace:
        ok = commitReplacing();
        break;
      case Way::InPlace:
        overwrittenUpTo_ = oldSize_;  // the cut drops the old bytes past the new end
        if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
          ok = failWithErrno();
        } else if (const int error = syncFile(fd_)) {
          ok = fail(std::strerror(error));
        } else {
          // Closed either way: a failed close leaves nothing to put the old bytes back
          // through, so the backup, the only copy of the old content, is kept and named.
          const bool closed = ::close(fd_) == 0;
          fd_ = -1;
          if (!closed) {
            ok = failWithErrno();
            failure_ += "; the old content is kept in \"" + backupPath_ + "\"";
            backupPath_.clear();
          }
        }
        break;
      case Way::Stream:
        if (const int error = syncFile(fd_)) ok = fail(std::strerror(error));
        break;
      case Way::Closed:
        break;
    }
  } catch (const std::exception& error) {
    ok = fail(error.what());
  }
  if (!ok) {
    abandon();
    return false;
  }
  touched_ = false;
  closeAll();
  return true;
}

void UserFileWriter::abandon() {
  if (way_ == Way::InPlace && touched_ && fd_ >= 0) {
    if (const auto reason = putOldBytesBack()) {
      if (failure_.empty()) fail("the write was abandoned");
      failure_ += "; the old content could not be put back either: " + *reason +
                  "; it is kept in \"" + backupPath_ + "\"";
      backupPath_.clear();  // the user's only copy of the old content stays
    }
  }
  closeAll();
}

std::optional<std::string> UserFileWriter::putOldBytesBack() {
  touched_ = false;
  // Only what was overwritten goes back: past a file-size limit, the rest could not be.
  const long long back = std::min(overwrittenUpTo_, oldSize_);
  int error = copyBytes(backupFd_, fd_, back);
  if (!error && ::ftruncate(fd_, static_cast<off_t>(oldSize_)) != 0) error = errno;
  if (!error) error = syncFile(fd_);
  if (error) return std::string(std::strerror(error));
  return std::nullopt;
}

void UserFileWriter::closeAll() {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
  if (backupFd_ >= 0) ::close(backupFd_);
  if (lockFd_ >= 0) ::close(lockFd_);  // and with it the lock
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
  if (!backupPath_.empty()) ::unlink(backupPath_.c_str());
  fd_ = -1;
  backupFd_ = -1;
  lockFd_ = -1;
  ownsFd_ = true;
  unnamed_ = false;
  temporaryPath_.clear();
  backupPath_.clear();
  way_ = Way::Closed;
}

std::optional<std::string> writeUserFile(const std::string& path, std::string_view bytes,
                                         std::string* notice) {
  UserFileWriter writer;
  const bool written = writer.open(path) && writer.write(bytes) && writer.commit();
  if (notice) *notice = writer.notice();
  if (written) return std::nullopt;
  return writer.failure();
}

}  // namespace textfile
