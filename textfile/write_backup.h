#pragma once

#include <optional>
#include <string>

#include "textfile/file_descriptor.h"
#include "textfile/file_write.h"
#include "textfile/write_place.h"

namespace textfile {

// A synced copy of a file's old bytes, taken before the file is written in place, so that a
// failure can put them back and a crash leaves them to the user. It goes beside the file
// (".foliora-backup-…") or, where that folder takes no new file, in the user's state folder;
// it is open to its owner alone and removed when it is let go, unless kept.
class WriteBackup {
 public:
  WriteBackup() = default;
  ~WriteBackup();
  WriteBackup(const WriteBackup&) = delete;
  WriteBackup& operator=(const WriteBackup&) = delete;

  // Copies the first size bytes of file; mode is the file's, and the backup is no wider open.
  // inStateFolder sends it to the state folder at once, as for a folder whose names cannot
  // be removed.
  WriteFailure make(const WritePlace& place, int file, long long size, int mode,
                    bool inStateFolder);

  // The backup, open for reading.
  int fd() const { return file_.get(); }

  // Where it is, as messages name it.
  const std::string& path() const { return path_; }

  // Leaves it on the disk, as the user's only copy of the old content.
  void keep() { kept_ = true; }

 private:
  FileDescriptor folder_;
  std::string name_;
  std::string path_;
  FileDescriptor file_;
  bool kept_ = false;
};

// Where an earlier, cut-off write of the file at place (known by its device and inode, which
// stay while a file is written in place) left its backup; none when it left none.
std::optional<std::string> findEarlierBackup(const WritePlace& place, unsigned long long device,
                                             unsigned long long inode);

}  // namespace textfile
