#include "textfile/user_file_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

namespace textfile {
namespace {

// Writes all of bytes at offset (or at the current position when offset is negative);
// returns 0 or the errno of the failure. written, when given, learns how many bytes went.
int writeAll(int fd, std::string_view bytes, long long offset = -1,
             std::size_t* written = nullptr) {
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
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

// The mode a new file gets: readable and writable by all, less the process's mask.
int newFileMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~static_cast<int>(mask);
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

UserFileWriter::UserFileWriter(std::size_t oldBytesKeptInMemory)
    : oldBytesKeptInMemory_(oldBytesKeptInMemory) {}

UserFileWriter::~UserFileWriter() { abandon(); }

bool UserFileWriter::fail(const std::string& reason) {
  if (failure_.empty()) failure_ = "Cannot write \"" + path_ + "\": " + reason;
  return false;
}

bool UserFileWriter::failWithErrno() { return fail(std::strerror(errno)); }

bool UserFileWriter::open(const std::string& path) {
  abandon();
  path_ = path;
  failure_.clear();
  written_ = 0;
  overwrittenUpTo_ = 0;
  touched_ = false;
  if (path.empty()) return fail("no file name was given");

  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) return failWithErrno();
    target_ = path;
    return openReplacing(newFileMode(), -1);
  }
  // A link is followed to its file, which is what gets written; the link stays.
  if (S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) {
      return fail(errno == ENOENT ? "it is a link to a missing file" : std::strerror(errno));
    }
    target_ = resolved;
    std::free(resolved);
  } else {
    target_ = path;
  }

  struct stat file {};
  if (::stat(target_.c_str(), &file) != 0) return failWithErrno();
  if (S_ISDIR(file.st_mode)) return fail(std::strerror(EISDIR));
  const bool ownedByWriter = file.st_uid == ::geteuid();
  // The superuser may write any file; one that no one may write stays as it is all the same.
  if ((file.st_mode & 0222) == 0 || (ownedByWriter && (file.st_mode & S_IWUSR) == 0)) {
    return fail("the file is read-only");
  }
  if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return failWithErrno();

  if (!S_ISREG(file.st_mode)) return openStream();
  if (ownedByWriter && file.st_nlink == 1 &&
      openReplacing(static_cast<int>(file.st_mode & 07777), static_cast<int>(file.st_gid))) {
    return true;
  }
  // Renaming a new file over this one would part it from its other names or its owner, or
  // the folder takes no new file: the bytes go into the file itself.
  failure_.clear();
  return openInPlace();
}

bool UserFileWriter::openReplacing(int mode, int groupToKeep) {
  const std::filesystem::path target(target_);
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return failWithErrno();
  temporaryPath_ = pattern;
  fd_ = fd;
  struct stat made {};
  const bool groupKept =
      groupToKeep < 0 ||
      (::fstat(fd, &made) == 0 &&
       (made.st_gid == static_cast<gid_t>(groupToKeep) ||
        ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(groupToKeep)) == 0));
  if (!groupKept || ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    const bool ok = groupKept ? failWithErrno() : fail(std::strerror(EPERM));
    closeAll();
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
  if (!keepOldBytes()) {
    closeAll();
    return false;
  }
  way_ = Way::InPlace;
  return true;
}

bool UserFileWriter::keepOldBytes() {
  if (oldSize_ <= static_cast<long long>(oldBytesKeptInMemory_)) {
    try {
      oldBytes_.resize(static_cast<std::size_t>(oldSize_));
    } catch (const std::bad_alloc&) {
      return fail("there is not enough memory to keep the old content aside");
    }
    for (std::size_t done = 0; done < oldBytes_.size();) {
      const ssize_t n =
          ::pread(fd_, oldBytes_.data() + done, oldBytes_.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return fail(n < 0 ? std::strerror(errno) : "the file shrank while read");
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "foliora-old-XXXXXX").string();
  oldCopyFd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (oldCopyFd_ < 0) {
    return fail(std::string("the old content could not be kept aside: ") + std::strerror(errno));
  }
  ::unlink(pattern.c_str());
  if (const int error = copyBytes(fd_, oldCopyFd_, oldSize_)) {
    return fail(std::string("the old content could not be kept aside: ") + std::strerror(error));
  }
  return true;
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
  if (way_ == Way::InPlace) {
    error = writeInPlace(bytes);
  } else {
    std::optional<PipeSignalHeld> held;
    if (way_ == Way::Stream) held.emplace();
    error = writeAll(fd_, bytes);
  }
  if (error) {
    fail(std::strerror(error));
    abandon();
    return false;
  }
  written_ += static_cast<long long>(bytes.size());
  return true;
}

int UserFileWriter::writeInPlace(std::string_view bytes) {
  if (bytes.empty()) return 0;
  touched_ = true;
  // Reserving the new stretch first means a full disk shows before any old byte is lost;
  // where the file system cannot reserve, the write itself finds out.
  const int error =
      ::posix_fallocate(fd_, static_cast<off_t>(written_), static_cast<off_t>(bytes.size()));
  if (error && error != EOPNOTSUPP && error != EINVAL) return error;
  std::size_t done = 0;
  const int failed = writeAll(fd_, bytes, written_, &done);
  overwrittenUpTo_ = written_ + static_cast<long long>(done);
  return failed;
}

bool UserFileWriter::commit() {
  if (way_ == Way::Closed) return failure_.empty() ? fail("it is not open for writing") : false;
  if (!failure_.empty()) {
    abandon();
    return false;
  }
  int error = 0;
  switch (way_) {
    case Way::Replace:
      if (::fsync(fd_) != 0) error = errno;
      if (::close(fd_) != 0 && !error) error = errno;
      fd_ = -1;
      if (!error && ::rename(temporaryPath_.c_str(), target_.c_str()) != 0) error = errno;
      if (!error) {
        temporaryPath_.clear();
        // The rename itself lasts only once the folder is synced.
        const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
        const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
        if (dir >= 0) {
          ::fsync(dir);
          ::close(dir);
        }
      }
      break;
    case Way::InPlace:
      overwrittenUpTo_ = oldSize_;  // the cut drops the old bytes past the new end
      if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) error = errno;
      if (!error) error = syncFile(fd_);
      if (!error) {
        // Closed either way: a failed close leaves nothing to put the old bytes back through.
        if (::close(fd_) != 0) error = errno;
        fd_ = -1;
      }
      break;
    case Way::Stream:
      error = syncFile(fd_);
      if (::close(fd_) != 0 && !error) error = errno;
      fd_ = -1;
      break;
    case Way::Closed:
      break;
  }
  if (error) {
    fail(std::strerror(error));
    abandon();
    return false;
  }
  touched_ = false;
  closeAll();
  return true;
}

void UserFileWriter::abandon() {
  if (way_ == Way::InPlace && touched_) {
    if (const auto reason = putOldBytesBack()) {
      if (failure_.empty()) fail("the write was abandoned");
      failure_ += "; the old content could not be put back either: " + *reason;
    }
  }
  closeAll();
}

std::optional<std::string> UserFileWriter::putOldBytesBack() {
  touched_ = false;
  // Only what was overwritten goes back: past a file-size limit, the rest could not be.
  const long long back = std::min(overwrittenUpTo_, oldSize_);
  int error =
      oldCopyFd_ >= 0
          ? copyBytes(oldCopyFd_, fd_, back)
          : writeAll(fd_, std::string_view(oldBytes_).substr(0, static_cast<std::size_t>(back)), 0);
  if (!error && ::ftruncate(fd_, static_cast<off_t>(oldSize_)) != 0) error = errno;
  if (!error) error = syncFile(fd_);
  if (error) return std::string(std::strerror(error));
  return std::nullopt;
}

void UserFileWriter::closeAll() {
  if (fd_ >= 0) ::close(fd_);
  if (oldCopyFd_ >= 0) ::close(oldCopyFd_);
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
  fd_ = -1;
  oldCopyFd_ = -1;
  temporaryPath_.clear();
  oldBytes_.clear();
  oldBytes_.shrink_to_fit();
  way_ = Way::Closed;
}

std::optional<std::string> writeUserFile(const std::string& path, std::string_view bytes) {
  UserFileWriter writer;
  if (writer.open(path) && writer.write(bytes) && writer.commit()) return std::nullopt;
  return writer.failure();
}

}  // namespace textfile
