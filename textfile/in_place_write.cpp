#include "textfile/in_place_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "textfile/file_calls.h"
#include "textfile/write_stage.h"

namespace textfile {

using namespace file_calls;

OpenedWrite InPlaceWrite::open(const WritePlace& place, const struct stat& locked,
                               bool backupInStateFolder) {
  FileDescriptor fd(::openat(place.folder.get(), place.name.c_str(),
                             O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!fd) return std::strerror(errno);
  struct stat file {};
  if (::fstat(fd.get(), &file) != 0) return std::strerror(errno);
  if (!S_ISREG(file.st_mode) || file.st_dev != locked.st_dev || file.st_ino != locked.st_ino) {
    return "the file changed meanwhile";
  }
  auto write = std::make_unique<InPlaceWrite>(std::move(fd));
  write->oldSize_ = file.st_size;
  if (auto failure = write->backup_.make(place, write->file_.get(), write->oldSize_,
                                         static_cast<int>(file.st_mode), backupInStateFolder)) {
    return *failure;
  }
  return write;
}

InPlaceWrite::~InPlaceWrite() { abandon(); }

WriteFailure InPlaceWrite::write(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  touched_ = true;
  // Reserving the new stretch first means a full disk shows before any old byte is lost;
  // where the file system cannot reserve, the write itself finds out.
  int error = ::posix_fallocate(file_.get(), static_cast<off_t>(written_),
                                static_cast<off_t>(bytes.size()));
  if (error == EOPNOTSUPP || error == EINVAL) error = 0;
  if (!error) {
    std::size_t done = 0;
    error = writeAll(file_.get(), bytes, written_, &done);
    overwrittenUpTo_ = std::max(overwrittenUpTo_, written_ + static_cast<long long>(done));
  }
  if (error) return std::strerror(error);
  written_ += static_cast<long long>(bytes.size());
  return std::nullopt;
}

WriteFailure InPlaceWrite::commit() {
  overwrittenUpTo_ = oldSize_;  // the cut drops the old bytes past the new end
  if (::ftruncate(file_.get(), static_cast<off_t>(written_)) != 0) return std::strerror(errno);
  if (const int error = syncFile(file_.get())) return std::strerror(error);
  reachWriteStage(WriteStage::TargetCut);
  // Closed either way: a failed close leaves nothing to put the old bytes back through, so
  // the backup, the only copy of the old content, is kept and named.
  touched_ = false;
  if (const int error = file_.close()) {
    backup_.keep();
    return std::string(std::strerror(error)) + "; the old content is kept in \"" + backup_.path() +
           "\"";
  }
  return std::nullopt;
}

std::optional<std::string> InPlaceWrite::abandon() {
  if (!touched_ || !file_) return std::nullopt;
  if (const auto reason = putOldBytesBack()) {
    backup_.keep();  // the user's only copy of the old content stays
    return "; the old content could not be put back either: " + *reason + "; it is kept in \"" +
           backup_.path() + "\"";
  }
  return std::nullopt;
}

WriteFailure InPlaceWrite::putOldBytesBack() {
  touched_ = false;
  // Only what was overwritten goes back: past a file-size limit, the rest could not be.
  const long long back = std::min(overwrittenUpTo_, oldSize_);
  int error = copyBytes(backup_.fd(), file_.get(), back);
  if (!error && ::ftruncate(file_.get(), static_cast<off_t>(oldSize_)) != 0) error = errno;
  if (!error) error = syncFile(file_.get());
  if (error) return std::string(std::strerror(error));
  return std::nullopt;
}

}  // namespace textfile
