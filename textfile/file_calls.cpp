#include "textfile/file_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "textfile/stop_request.h"

namespace textfile::file_calls {

int writeAll(int fd, std::string_view bytes, long long offset, std::size_t* written,
             bool stoppable) {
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

int syncFile(int fd) {
  if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP) return 0;
  return errno;
}

void syncFolder(int folder) {
  // A folder held only as a place (O_PATH) cannot be synced itself.
  const FileDescriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable) ::fsync(readable.get());
}

std::string inFolder(const std::string& folder, std::string_view name) {
  return folder + (folder.ends_with('/') ? "" : "/") + std::string(name);
}

std::string randomName(std::string_view prefix) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[kRandomLetters];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    for (unsigned char& byte : random) byte = static_cast<unsigned char>(std::rand());
  }
  std::string name(prefix);
  for (const unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
  return name;
}

bool unnamedFilesWork() { return ::access("/proc/self/fd", X_OK) == 0; }

FileDescriptor unnamedFileIn(int folder, int mode) {
  if (!unnamedFilesWork()) {
    errno = EOPNOTSUPP;
    return FileDescriptor();
  }
  FileDescriptor fd(
      ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode)));
  // No other run can reach it before it is named: the lock cannot be held by another.
  if (fd) ::flock(fd.get(), LOCK_EX | LOCK_NB);
  return fd;
}

std::string nameUnnamedFile(int fd, int folder, std::string_view prefix) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = randomName(prefix);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return name;
    }
    if (errno != EEXIST) return "";
  }
  errno = EEXIST;
  return "";
}

FileDescriptor lockedTemporaryIn(int folder, int mode, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = randomName(kTemporaryPrefix);
    FileDescriptor fd(::openat(folder, name.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               static_cast<mode_t>(mode)));
    if (!fd && errno == EEXIST) continue;
    if (!fd) break;
    // Between the making and the lock, another run may have taken it for a leftover. Where
    // the file system has no locks, no run can take it for one either.
    const bool locked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    struct stat made {};
    if ((locked || errno != EWOULDBLOCK) && ::fstat(fd.get(), &made) == 0 && made.st_nlink > 0) {
      return fd;
    }
    // Taken: the run that holds it removes it.
  }
  name.clear();
  return FileDescriptor();
}

std::string renameToFreeName(int folder, const std::string& from, std::string_view prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = randomName(prefix);
    if (::renameat2(folder, from.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
      return name;
    }
    if (errno == EINVAL) {
      // A file system that cannot rename without replacing: a second name, then the first goes.
      if (::linkat(folder, from.c_str(), folder, name.c_str(), 0) == 0) {
        ::unlinkat(folder, from.c_str(), 0);
        return name;
      }
    }
    if (errno != EEXIST) return "";
  }
  errno = EEXIST;
  return "";
}

namespace {

bool isTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kRandomLetters ||
      !name.starts_with(kTemporaryPrefix)) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<long>(kTemporaryPrefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

}  // namespace

void removeLeftovers(int folder) {
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* dir = ::fdopendir(listed);
  if (!dir) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (!isTemporaryName(name)) continue;
    struct stat seen {};
    if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
        seen.st_uid != ::geteuid() || seen.st_nlink != 1) {
      continue;
    }
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    FileDescriptor file(::openat(folder, name, O_RDONLY | kFlags));
    if (!file) file.reset(::openat(folder, name, O_WRONLY | kFlags));
    struct stat locked {};
    // Locked by us, it is no run's: no run writes it now, nor will.
    if (file && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(file.get(), &locked) == 0 &&
        locked.st_dev == seen.st_dev && locked.st_ino == seen.st_ino) {
      ::unlinkat(folder, name, 0);
    }
  }
  ::closedir(dir);
}

namespace {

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

}  // namespace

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

bool dropAccessList(int fd) {
  return ::fremovexattr(fd, "system.posix_acl_access") == 0 || errno == ENODATA || errno == ENOTSUP;
}

}  // namespace textfile::file_calls
