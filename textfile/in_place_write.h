#pragma once

#include <sys/stat.h>

#include "textfile/file_descriptor.h"
#include "textfile/file_write.h"
#include "textfile/write_backup.h"
#include "textfile/write_place.h"

namespace textfile {

// Writes the new bytes into the file itself, so that its other names, its owner and its
// attributes stay. Its old bytes are kept in a backup first; each new stretch is reserved on
// disk before it is written, the file is cut to the new length at commit, and on any failure
// the old bytes are put back.
class InPlaceWrite : public FileWrite {
 public:
  // Opens the regular file at place, which must still be the one locked; backupInStateFolder
  // as for WriteBackup::make().
  static OpenedWrite open(const WritePlace& place, const struct stat& locked,
                          bool backupInStateFolder);

  explicit InPlaceWrite(FileDescriptor file) : file_(std::move(file)) {}
  ~InPlaceWrite() override;

  WriteFailure write(std::string_view bytes) override;
  WriteFailure commit() override;
  std::optional<std::string> abandon() override;

 private:
  // Puts back what was overwritten; returns why it could not.
  WriteFailure putOldBytesBack();

  FileDescriptor file_;
  WriteBackup backup_;
  long long oldSize_ = 0;
  long long written_ = 0;
  bool touched_ = false;           // the file has changed since it was opened
  long long overwrittenUpTo_ = 0;  // the end of the old bytes it may have lost
};

}  // namespace textfile
