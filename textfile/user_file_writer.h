#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "textfile/file_descriptor.h"
#include "textfile/file_write.h"
#include "textfile/write_place.h"

struct stat;

namespace textfile {

// Writes a file the user named, whole, so that neither a failure nor a crash or a kill
// costs the user the old file. Every program write of a user's file goes through here,
// streamed or all at once:
//
//   UserFileWriter writer;
//   if (!writer.open(path) || !writer.write(bytes) || !writer.commit()) report(writer.failure());
//
// open() finds the target one name at a time, each looked up in the folder found before, and
// takes every later step in the target's folder, so nothing checked by name is used later. In
// a folder that anyone may write in and only owners may clear (the sticky bit, as /tmp), a
// link is followed only when it is the writer's or the folder owner's, and a FIFO or regular
// file of another user is not written, whatever the system's own settings for such folders.
// What stands at the name decides how the bytes get there:
// - a regular file that the writer owns, with no other name (hard link), or no file yet: the
//   bytes go to a new file that has no name until it is whole and synced (where the file
//   system cannot make such a file, a short temporary name ".foliora-XXXXXX" beside the
//   target); then it takes the old one's place in one step. It keeps the old file's mode,
//   group (where it can be kept), extended attributes and exactly its access control list
//   (none where it had none, whatever the folder's default); a file with no old one takes
//   what any new file there takes. A new file never replaces one that another program made
//   meanwhile;
// - a regular file with other names, owned by another user, in a folder that refuses new
//   files or keeps every name it has (append-only, immutable), or whose attributes the new
//   file could not take: written in place, so the other names, the owner and the attributes
//   stay. Before any old byte is overwritten, the old bytes are copied to a backup file beside
//   the target (".foliora-backup-…") or, where that folder takes no new file or keeps its
//   names, in the user's state folder ($XDG_STATE_HOME/foliora, by default
//   ~/.local/state/foliora); the backup takes that name only once it is whole and synced, and
//   is open to its owner alone. Each new stretch is reserved on disk before it is written;
//   the file is cut to the new length at commit(), and the backup removed; on any failure the
//   old bytes are put back from it. A backup that a killed run left is kept, and notice() says
//   where it is; one that is not the user's own is never named;
// - a file that no one may write (no write permission bit, which holds for the superuser too),
//   that is append-only or immutable, or that the writer may not write: refused, untouched;
// - a file that another writer holds (two runs at once): refused at once;
// - a FIFO or a device: opened without blocking and written into, never replaced; a FIFO that
//   no program is reading, or a terminal, is refused at once;
// - a folder, a socket, a link to a missing file: refused.
// Every file the writer makes is locked by its run until it is done; open() removes from the
// folder the user's own ".foliora-XXXXXX" files that no run holds, which a killed run left.
// A full disk, a file-size limit or any other system failure is reported with the system's
// reason, and the old file stays as it was. A wait on a slow reader gives up once a stop is
// requested (stop_request.h).
class UserFileWriter {
 public:
  UserFileWriter() = default;
  // Abandons whatever was not committed (see abandon()).
  ~UserFileWriter();
  UserFileWriter(const UserFileWriter&) = delete;
  UserFileWriter& operator=(const UserFileWriter&) = delete;

  // Checks the target and gets ready to write it; nothing of it changes yet. Returns false,
  // with failure() set, when it may not or cannot be written.
  bool open(const std::string& path);

  // Gets ready to write into an open descriptor, such as standard output, which messages call
  // name (as it stands, without quotes); it is written into like a FIFO and left open. A
  // terminal is refused.
  bool openDescriptor(int fd, const std::string& name);

  // Appends bytes to the new content. Returns false, with failure() set, once anything has
  // failed; the old file is then back as it was.
  bool write(std::string_view bytes);

  // Makes the written bytes the file's content, synced to the disk. Returns false, with
  // failure() set, when that fails; the old file is then back as it was.
  bool commit();

  // Drops what was written since open(): the new file goes, or the old bytes of a file
  // written in place are put back. Nothing can be written to a FIFO or device in a way that
  // could be taken back.
  void abandon();

  // Says what went wrong, in one line that names the file ("Cannot write "x": reason").
  const std::string& failure() const { return failure_; }

  // Says, in one line that names the file, what the user should know even when the write
  // succeeds: where an earlier, interrupted write left the old content. Empty otherwise.
  const std::string& notice() const { return notice_; }

 private:
  bool fail(const std::string& reason);
  // How one look at the target ended: ready to write, refused, or to be looked at again.
  enum class Opened { Ready, Refused, Again };
  Opened openChecked(const std::string& path);
  Opened openRegular(const struct stat& file);
  // The target folder's flags (append-only, immutable); 0 where it has none or tells none.
  int folderFlags() const;
  bool opened(OpenedWrite way);

  std::string named_;  // how messages name it: the path in quotes, or what the caller said
  WritePlace place_;
  FileDescriptor lock_;  // the target, held open for its lock while it is written
  std::unique_ptr<FileWrite> way_;
  std::string failure_;
  std::string notice_;
};

// Writes bytes as the whole new content of the file at path, by the rules of
// UserFileWriter. Returns why it could not, in one line that names the file. notice, when
// given, learns what the user should know even of a write that succeeded (see notice()).
std::optional<std::string> writeUserFile(const std::string& path, std::string_view bytes,
                                         std::string* notice = nullptr);

// Says, in one line that names the file, where an earlier, cut-off write of the file at path
// left its old content, as notice() would at the next write; empty when it left none. A window
// that opens a file says it at once, before anything is written over the backup's original.
std::string interruptedWriteNotice(const std::string& path);

}  // namespace textfile
