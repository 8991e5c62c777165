#pragma once

#include <string>

#include "textfile/file_descriptor.h"
#include "textfile/file_write.h"
#include "textfile/write_place.h"

namespace textfile {

// Writes a new file beside the target, without a name until it is whole and synced (or under
// a short temporary name where the file system cannot make such a file), and then puts it in
// the target's place in one step. Cut off before that, the old file stays as it was.
class ReplacingWrite : public FileWrite {
 public:
  // What the new file takes over from the file it replaces.
  struct OldFile {
    int mode;
    int group;
    int attributesFrom;  // the old file, open, to read its extended attributes from
  };

  // Makes the new file; old is none where there is no file yet, and the new one then never
  // takes the place of one that another program makes meanwhile.
  static OpenedWrite open(const WritePlace& place, const OldFile* old);

  ReplacingWrite(const WritePlace& place, FileDescriptor file, std::string temporaryName,
                 bool newTarget)
      : place_(place),
        file_(std::move(file)),
        temporaryName_(std::move(temporaryName)),
        newTarget_(newTarget) {}
  ~ReplacingWrite() override;

  WriteFailure write(std::string_view bytes) override;
  WriteFailure commit() override;
  std::optional<std::string> abandon() override;

 private:
  const WritePlace& place_;
  FileDescriptor file_;
  std::string temporaryName_;  // its name while it has one that is not the target's
  bool newTarget_;
};

}  // namespace textfile
