#include "textfile/user_file_writer.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "textfile/file_calls.h"
#include "textfile/in_place_write.h"
#include "textfile/replacing_write.h"
#include "textfile/stream_write.h"
#include "textfile/write_backup.h"

namespace textfile {
namespace {

// The superuser may write any file; one that no one may write stays as it is all the same.
bool readOnly(const struct stat& file) {
  return (file.st_mode & 0222) == 0 ||
         (file.st_uid == ::geteuid() && (file.st_mode & S_IWUSR) == 0);
}

std::string earlierWriteNotice(const std::string& named, const WritePlace& place,
                               const struct stat& file) {
  const auto backup = findEarlierBackup(place, file.st_dev, file.st_ino);
  if (!backup) return "";
  return "An earlier write of " + named + " was cut off; the content it replaced is kept in \"" +
         *backup + "\"";
}

}  // namespace

UserFileWriter::~UserFileWriter() { abandon(); }

bool UserFileWriter::fail(const std::string& reason) {
  if (failure_.empty()) failure_ = "Cannot write " + named_ + ": " + reason;
  return false;
}

bool UserFileWriter::opened(OpenedWrite way) {
  if (auto* reason = std::get_if<std::string>(&way)) return fail(*reason);
  way_ = std::move(std::get<std::unique_ptr<FileWrite>>(way));
  return true;
}

bool UserFileWriter::open(const std::string& path) {
  abandon();
  named_ = "\"" + path + "\"";
  failure_.clear();
  notice_.clear();
  if (path.empty()) return fail("no file name was given");
  try {
    // A path that another run swaps between the look and the lock is looked at again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      failure_.clear();
      const Opened result = openChecked(path);
      if (result == Opened::Ready) return true;
      abandon();
      if (result == Opened::Refused) return false;
    }
    return fail("it keeps being replaced by another program");
  } catch (const std::exception& error) {
    abandon();
    return fail(error.what());
  }
}

bool UserFileWriter::openDescriptor(int fd, const std::string& name) {
  abandon();
  named_ = name;
  failure_.clear();
  notice_.clear();
  // A document's bytes would garble a terminal.
  if (::isatty(fd)) return fail("it is a terminal");
  way_ = std::make_unique<StreamWrite>(fd);
  return true;
}

UserFileWriter::Opened UserFileWriter::openChecked(const std::string& path) {
  const auto outcome = [](bool ready) { return ready ? Opened::Ready : Opened::Refused; };
  auto found = findWritePlace(path);
  if (auto* reason = std::get_if<std::string>(&found)) return outcome(fail(*reason));
  place_ = std::move(std::get<WritePlace>(found));
  if (!place_.name.empty()) file_calls::removeLeftovers(place_.folder.get());
  if (!place_.node) return outcome(opened(ReplacingWrite::open(place_, nullptr)));

  struct stat file {};
  if (::fstat(place_.node.get(), &file) != 0) return outcome(fail(std::strerror(errno)));
  if (S_ISDIR(file.st_mode)) return outcome(fail(std::strerror(EISDIR)));
  if (S_ISREG(file.st_mode)) return openRegular(file);
  if (readOnly(file)) return outcome(fail("the file is read-only"));
  return outcome(opened(StreamWrite::open(place_)));
}

UserFileWriter::Opened UserFileWriter::openRegular(const struct stat& found) {
  const auto outcome = [](bool ready) { return ready ? Opened::Ready : Opened::Refused; };
  const int folder = place_.folder.get();
  const char* name = place_.name.c_str();
  // Held open for the lock, and to read the file's flags and attributes.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  lock_.reset(::openat(folder, name, O_RDONLY | kFlags));
  if (!lock_ && errno == EACCES) lock_.reset(::openat(folder, name, O_WRONLY | kFlags));
  if (!lock_) return outcome(fail(std::strerror(errno)));
  if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
    return outcome(fail(errno == EWOULDBLOCK ? "it is being written by another Foliora run"
                                             : std::strerror(errno)));
  }
  // Another run may have put a new file in its place between the look and the lock.
  struct stat file {};
  if (::fstat(lock_.get(), &file) != 0) return outcome(fail(std::strerror(errno)));
  if (file.st_dev != found.st_dev || file.st_ino != found.st_ino) return Opened::Again;

  // Such a file would refuse the write only at its end, after all the work: it is refused now.
  int flags = 0;
  if (::ioctl(lock_.get(), FS_IOC_GETFLAGS, &flags) == 0) {
    if (flags & FS_IMMUTABLE_FL) return outcome(fail("it is immutable"));
    if (flags & FS_APPEND_FL) return outcome(fail("it is append-only"));
  }
  if (readOnly(file)) return outcome(fail("the file is read-only"));
  if (::faccessat(folder, name, W_OK, AT_EACCESS) != 0) return outcome(fail(std::strerror(errno)));

  notice_ = earlierWriteNotice(named_, place_, file);
  // A folder whose names cannot be removed or replaced would take the new file and then
  // refuse the rename, and keep both: the file is written in place, its backup kept where it
  // can be removed.
  const bool folderKeepsNames = folderFlags() & (FS_APPEND_FL | FS_IMMUTABLE_FL);
  if (folderKeepsNames) return outcome(opened(InPlaceWrite::open(place_, file, true)));
  if (file.st_uid == ::geteuid() && file.st_nlink == 1) {
    const ReplacingWrite::OldFile old{static_cast<int>(file.st_mode & 07777),
                                      static_cast<int>(file.st_gid), lock_.get()};
    if (opened(ReplacingWrite::open(place_, &old))) return Opened::Ready;
  }
  // Renaming a new file over this one would part it from its other names, its owner or its
  // attributes, or the folder takes no new file: the bytes go into the file itself.
  failure_.clear();
  return outcome(opened(InPlaceWrite::open(place_, file, false)));
}

int UserFileWriter::folderFlags() const {
  const FileDescriptor folder(
      ::openat(place_.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  if (!folder || ::ioctl(folder.get(), FS_IOC_GETFLAGS, &flags) != 0) return 0;
  return flags;
}

bool UserFileWriter::write(std::string_view bytes) {
  if (!failure_.empty()) return false;
  if (!way_) return fail("it is not open for writing");
  if (const auto failure = way_->write(bytes)) {
    fail(*failure);
    abandon();
    return false;
  }
  return true;
}

bool UserFileWriter::commit() {
  if (!way_) return failure_.empty() ? fail("it is not open for writing") : false;
  if (!failure_.empty()) {
    abandon();
    return false;
  }
  WriteFailure failure;
  try {
    failure = way_->commit();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure) {
    fail(*failure);
    abandon();
    return false;
  }
  way_.reset();
  abandon();
  return true;
}

void UserFileWriter::abandon() {
  if (way_) {
    if (const auto lost = way_->abandon()) {
      if (failure_.empty()) fail("the write was abandoned");
      failure_ += *lost;
    }
  }
  way_.reset();
  lock_.reset();  // and with it the lock
  place_ = WritePlace();
}

std::string interruptedWriteNotice(const std::string& path) {
  auto found = findWritePlace(path);
  const auto* place = std::get_if<WritePlace>(&found);
  struct stat file {};
  if (!place || !place->node || ::fstat(place->node.get(), &file) != 0 || !S_ISREG(file.st_mode)) {
    return "";
  }
  return earlierWriteNotice("\"" + path + "\"", *place, file);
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
