// What a write does with another user's traps in a shared folder and with the last faults of
// a write: one row per case, each run as the superuser and as an ordinary user where it can.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/textfile/child_writes.h"

namespace textfile {
namespace {

// A third user, the owner of the shared folder: neither the writer nor the one who plants.
constexpr uid_t kFolderOwner = 65533;

// What a row needs of the machine to be set up.
enum class Needs { Nothing, Root, RootAndFileFlags };

// The two sides of a row: who writes, and the other user who set the trap.
struct Sides {
  // Gets the folders and files that belong to the one writing: 0 when the row runs as root and
  // kNobody when it runs as nobody, as EndAsTheRuleSays sets them.
  uid_t writer;
  // Owns the planted link, FIFO or file, and is always the other one of 0 and kNobody; userName
  // turns this uid into the OTHER of a reason.
  uid_t other;
};

// One row of the table, which INSTANTIATE_TEST_SUITE_P pairs with a bool for the writer, so each
// row runs twice: once as root and once as nobody.
struct TrapCase {
  // Serves both PrintTo and, with "_as_root" or "_as_nobody" added, the generated test name, so it
  // must stay a valid and distinct identifier.
  const char* name;
  // Anything but Nothing makes EndAsTheRuleSays skip without root; RootAndFileFlags also skips
  // where the folder cannot take inode flags.
  Needs needs;
  // Prepares the folder dir for a writer and returns the path to write; may set run.
  std::function<std::string(const fs::path& dir, const Sides&, WriteRun&)> prepare;
  // The failure's words after "Cannot write "PATH": ", with PATH standing for the path;
  // empty for a write that succeeds.
  std::string reason;
  // Checks what stands in dir afterwards.
  std::function<void(const fs::path& dir)> check;
};

// Lets gtest print a failing parameter as the row's name instead of dumping the bytes of its
// std::function members.
void PrintTo(const TrapCase& row, std::ostream* out) { *out << row.name; }

// The text with PATH, its FOLDER and the OTHER user's name put in.
std::string filledIn(std::string text, const std::string& path, const std::string& other) {
  // FOLDER is the parent of the path written, so for ".../shared/hop/x.pdf" it is
  // ".../shared/hop", the link named by the folder-on-the-way row.
  const std::string folder = fs::path(path).parent_path().string();
  // Replaces the words in the order PATH, FOLDER, OTHER.
  for (const auto& [word, value] :
       {std::pair{"PATH", path}, std::pair{"FOLDER", folder}, std::pair{"OTHER", other}}) {
    // Each search starts again from the beginning of the text, so every occurrence is replaced,
    // not only the first.
    for (std::size_t at; (at = text.find(word)) != std::string::npos;) {
      text.replace(at, std::strlen(word), value);
    }
  }
  return text;
}

// Writes bytes to a new or truncated file, then sets its mode and owner; it returns the path so a
// row's prepare can return it as the path to write.
std::string put(const fs::path& path, const std::string& bytes, mode_t mode, uid_t owner) {
  // The temporary stream is flushed and closed at the end of this full expression, so the bytes
  // are on disk before chmod and lchown run.
  std::ofstream(path, std::ios::binary) << bytes;
  // chmod sets the exact mode whatever the umask, which could otherwise turn 0666 into 0644; a
  // failure is recorded, but setup goes on.
  if (chmod(path.c_str(), mode) != 0 || lchown(path.c_str(), owner, owner) != 0) {
    ADD_FAILURE() << "cannot prepare " << path << ": " << std::strerror(errno);
  }
  return path.string();
}

// Gives the link itself, not its target, to owner through lchown, since the rows differ in who
// owns the link.
std::string link(const fs::path& path, const fs::path& to, uid_t owner) {
  if (symlink(to.c_str(), path.c_str()) != 0 || lchown(path.c_str(), owner, owner) != 0) {
    ADD_FAILURE() << "cannot prepare " << path << ": " << std::strerror(errno);
  }
  return path.string();
}

// A folder like /tmp: anyone may add to it, only owners may remove; it belongs to a third user.
fs::path sharedFolder(const fs::path& dir, mode_t mode = 01777) {
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  // The folder belongs to kFolderOwner, so it is never the writer's nor the planter's; 01777 is
  // writable by all with the sticky bit, and 0777 is the same without it.
  if (chown(shared.c_str(), kFolderOwner, kFolderOwner) != 0 || chmod(shared.c_str(), mode) != 0) {
    ADD_FAILURE() << "cannot prepare " << shared << ": " << std::strerror(errno);
  }
  return shared;
}

// Only 0 and kNobody reach here, so any other uid is not distinguished from nobody.
std::string userName(uid_t uid) { return uid == 0 ? "root" : "nobody"; }

void expectBytes(const fs::path& path, const std::string& bytes) {
  // Streams the path into the failure message, so a mismatch shows which file it was.
  EXPECT_EQ(testsupport::readBytes(path), bytes) << path;
}

// The parameter is the row and whether the writer is nobody (true) or root (false); every test
// gets a fresh dir_.
class WriteTraps : public testing::TestWithParam<std::tuple<TrapCase, bool>> {
 protected:
  // A folder made append-only must lose that before it can go.
  ~WriteTraps() override {
    // This body runs before the member dir_ is destroyed, so the append-only flag is gone by the
    // time the temp folder's names are removed.
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      // O_NOFOLLOW keeps open from following the planted links out of the temp folder (opening a
      // link then fails and is skipped). O_NONBLOCK keeps it from waiting for a writer on the FIFO
      // row's FIFO.
      const int fd = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
      int none = 0;
      // Sets every flag of each directory to zero; the ioctl's result is not checked.
      if (fd >= 0 && entry.is_directory()) ioctl(fd, FS_IOC_SETFLAGS, &none);
      if (fd >= 0) close(fd);
    }
  }

  // Gives the test its own temporary folder, whose path is the dir that every prepare and check
  // receives.
  testsupport::TempDir dir_;
};

// Whether folders in dir can be given flags (ext4 can, tmpfs cannot).
bool folderFlagsWork(const fs::path& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  // Being able to read the flags is the only thing checked; the append-only rows rely on this to
  // mean that setting them works too.
  const bool works = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (fd >= 0) close(fd);
  return works;
}

// A folder of the writer's own that takes new names but never loses one (chattr +a), and a
// state folder of the writer's own for the backup.
fs::path appendOnlyFolder(const fs::path& dir, const Sides& sides, WriteRun& run) {
  const fs::path keeps = dir / "keeps";
  const fs::path state = dir / "state";
  fs::create_directory(keeps);
  fs::create_directory(state);
  // Both folders belong to the writer, so a writer running as nobody can create names in keeps and
  // its backup in state.
  if (chown(keeps.c_str(), sides.writer, sides.writer) != 0 ||
      chown(state.c_str(), sides.writer, sides.writer) != 0) {
    ADD_FAILURE() << std::strerror(errno);
  }
  // Replaces the run's environment with XDG_STATE_HOME pointing at state, which is where the
  // in-place row's check looks for the backup (state/foliora).
  run.environment = {{"XDG_STATE_HOME", state.string()}};
  // keeps is still without flags here, so a row can put a file in it before it calls
  // makeAppendOnly.
  return keeps;
}

void makeAppendOnly(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  // Replaces all of the folder's flags with FS_APPEND_FL alone instead of adding it to the ones it
  // has; setting this flag needs root.
  int flags = FS_APPEND_FL;
  if (fd < 0 || ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) ADD_FAILURE() << std::strerror(errno);
  if (fd >= 0) close(fd);
}

TEST_P(WriteTraps, EndAsTheRuleSays) {
  const auto& [row, asNobody] = GetParam();
  if (row.needs != Needs::Nothing && !runningAsRoot()) {
    GTEST_SKIP() << "needs root to give files to other users, to write as one or to set a "
                    "folder's flags";
  }
  if (row.needs == Needs::RootAndFileFlags && !folderFlagsWork(dir_.path())) {
    GTEST_SKIP() << "the temp folder's file system has no append-only flag (ext4 has)";
  }
  // The trap's owner is always the writer's opposite: nobody faces a trap of root's, and root
  // faces one of nobody's.
  const Sides sides = asNobody ? Sides{kNobody, 0} : Sides{0, kNobody};
  if (asNobody && !runningAsRoot()) GTEST_SKIP() << "needs root to write as another user";
  // 0755 lets nobody pass through dir_ to the folders the rows make in it; the result is not
  // checked.
  chmod(dir_.path().c_str(), 0755);
  WriteRun run;
  // asUser is set before prepare runs, and prepare may add an environment to the same run.
  if (asNobody) run.asUser = kNobody;
  const std::string path = row.prepare(dir_.path(), sides, run);
  const Written written = writeInChild(path, run);
  // Example: the FIFO row run as nobody, writing ".../shared/x.pdf", expects "Cannot write
  // \".../shared/x.pdf\": the FIFO is owned by another user (root) in a folder that anyone may
  // write in; it is not written".
  EXPECT_EQ(written.failure, row.reason.empty()
                                 ? ""
                                 : "Cannot write \"" + path +
                                       "\": " + filledIn(row.reason, path, userName(sides.other)));
  // The check runs even after a wrong failure text, so both parts of a row are reported.
  row.check(dir_.path());
}

// The writer's own file in a folder of its own, which a link points to.
std::string ownFile(const fs::path& dir, const Sides& sides) {
  // mine belongs to the writer, and the link rows point at the file in it; whether it ends up
  // holding kOld or kNew shows whether the link was followed.
  fs::create_directory(dir / "mine");
  if (chown((dir / "mine").c_str(), sides.writer, sides.writer) != 0) ADD_FAILURE();
  return put(dir / "mine/own.pdf", kOld, 0644, sides.writer);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WriteTraps,
    testing::Combine(
        testing::Values(
            TrapCase{"link_of_another_user_to_the_writers_own_file_refused", Needs::Root,
                     [](const fs::path& dir, const Sides& sides, WriteRun&) {
                       // Here the link belongs to other in a sticky folder owned by neither side,
                       // which is the one ownership that gets refused.
                       return link(sharedFolder(dir) / "x.pdf", ownFile(dir, sides), sides.other);
                     },
                     "the link \"PATH\" is owned by another user (OTHER) in a folder that "
                     "anyone may write in; it is not followed",
                     [](const fs::path& dir) {
                       expectBytes(dir / "mine/own.pdf", kOld);
                       // The planted link stays where it is, and the refused write leaves no
                       // further name in shared.
                       EXPECT_EQ(namesIn(dir / "shared"), std::vector<std::string>{"x.pdf"});
                     }},
            TrapCase{"link_of_another_user_to_an_empty_file_refused", Needs::Root,
                     [](const fs::path& dir, const Sides& sides, WriteRun&) {
                       // The target is empty and writable by anyone, so the refusal can rest only
                       // on who owns the link.
                       put(dir / "empty", "", 0666, sides.other);
                       return link(sharedFolder(dir) / "x.pdf", dir / "empty", sides.other);
                     },
                     "the link \"PATH\" is owned by another user (OTHER) in a folder that "
                     "anyone may write in; it is not followed",
                     [](const fs::path& dir) { expectBytes(dir / "empty", ""); }},
            TrapCase{"link_in_a_folder_on_the_way_refused_too", Needs::Root,
                     [](const fs::path& dir, const Sides& sides, WriteRun&) {
                       fs::create_directory(dir / "elsewhere");
                       if (chown((dir / "elsewhere").c_str(), sides.writer, sides.writer) != 0) {
                         ADD_FAILURE() << std::strerror(errno);
                       }
                       // The trap is the folder link hop on the way, not the last name, so the
                       // reason names FOLDER, the ".../shared/hop" part of the path.
                       const std::string hop =
                           link(sharedFolder(dir) / "hop", dir / "elsewhere", sides.other);
                       return hop + "/x.pdf";
                     },
                     "the link \"FOLDER\" is owned by another user (OTHER) in a folder that "
                     "anyone may write in; it is not followed",
                     [](const fs::path& dir) { EXPECT_TRUE(namesIn(dir / "elsewhere").empty()); }},
            TrapCase{"own_link_in_a_shared_folder_followed", Needs::Root,
                     [](const fs::path& dir, const Sides& sides, WriteRun&) {
                       // Same place as the first row, but the writer owns the link, so it is
                       // followed and own.pdf gets kNew.
                       return link(sharedFolder(dir) / "x.pdf", ownFile(dir, sides), sides.writer);
                     },
                     "", [](const fs::path& dir) { expectBytes(dir / "mine/own.pdf", kNew); }},
            TrapCase{"link_of_the_folders_owner_followed", Needs::Root,
                     [](const fs::path& dir, const Sides& sides, WriteRun&) {
                       // Owned by kFolderOwner, the owner of the sticky folder, which is followed
                       // although that user is neither side.
                       return link(sharedFolder(dir) / "x.pdf", ownFile(dir, sides), kFolderOwner);
                     },
                     "", [](const fs::path& dir) { expectBytes(dir / "mine/own.pdf", kNew); }},
            TrapCase{
                "link_of_another_user_in_a_folder_without_the_sticky_bit_followed", Needs::Root,
                [](const fs::path& dir, const Sides& sides, WriteRun&) {
                  // Same link of other's as the first row, but in a 0777 folder without the sticky
                  // bit, so it is followed.
                  return link(sharedFolder(dir, 0777) / "x.pdf", ownFile(dir, sides), sides.other);
                },
                "", [](const fs::path& dir) { expectBytes(dir / "mine/own.pdf", kNew); }},
            TrapCase{"fifo_of_another_user_refused", Needs::Root,
                     [](const fs::path& dir, const Sides& sides, WriteRun&) {
                       const fs::path fifo = sharedFolder(dir) / "x.pdf";
                       // mkfifo's mode is lowered by the umask; lchown then gives the FIFO to
                       // other.
                       if (mkfifo(fifo.c_str(), 0666) != 0 ||
                           lchown(fifo.c_str(), sides.other, sides.other) != 0) {
                         ADD_FAILURE() << std::strerror(errno);
                       }
                       return fifo.string();
                     },
                     "the FIFO is owned by another user (OTHER) in a folder that anyone may "
                     "write in; it is not written",
                     [](const fs::path& dir) { EXPECT_TRUE(fs::is_fifo(dir / "shared/x.pdf")); }},
            TrapCase{"empty_file_of_another_user_refused", Needs::Root,
                     [](const fs::path& dir, const Sides& sides, WriteRun&) {
                       // An empty file of other's in the sticky folder is refused, even though
                       // writing it would lose nothing.
                       return put(sharedFolder(dir) / "x.pdf", "", 0666, sides.other);
                     },
                     "the file is owned by another user (OTHER) in a folder that anyone may "
                     "write in; it is not written",
                     [](const fs::path& dir) {
                       // Still empty, and shared holds nothing beside it.
                       expectBytes(dir / "shared/x.pdf", "");
                       EXPECT_EQ(namesIn(dir / "shared"), std::vector<std::string>{"x.pdf"});
                     }},
            TrapCase{"file_of_another_user_in_a_folder_without_the_sticky_bit_written", Needs::Root,
                     [](const fs::path& dir, const Sides& sides, WriteRun&) {
                       // Without the sticky bit, another user's file is written: kOld becomes
                       // kNew, and mode 0666 lets either side write it.
                       return put(sharedFolder(dir, 0777) / "x.pdf", kOld, 0666, sides.other);
                     },
                     "", [](const fs::path& dir) { expectBytes(dir / "shared/x.pdf", kNew); }},
            TrapCase{"own_file_in_an_append_only_folder_written_in_place_leaving_nothing",
                     Needs::RootAndFileFlags,
                     [](const fs::path& dir, const Sides& sides, WriteRun& run) {
                       const fs::path keeps = appendOnlyFolder(dir, sides, run);
                       // x.pdf exists before the flag is set; since an append-only folder keeps
                       // every name it has, the write cannot swap in a new file under that name
                       // and has to write in place.
                       const std::string path = put(keeps / "x.pdf", kOld, 0644, sides.writer);
                       // Must follow put and the chown in appendOnlyFolder, so every name the row
                       // needs is in place before the folder is locked.
                       makeAppendOnly(keeps);
                       return path;
                     },
                     "",
                     [](const fs::path& dir) {
                       expectBytes(dir / "keeps/x.pdf", kNew);
                       EXPECT_EQ(namesIn(dir / "keeps"), std::vector<std::string>{"x.pdf"});
                       // The backup that was written under state/foliora must be gone once the
                       // write succeeds.
                       EXPECT_TRUE(namesIn(dir / "state/foliora").empty()) << "backup removed";
                     }},
            TrapCase{"new_file_in_an_append_only_folder_written", Needs::RootAndFileFlags,
                     [](const fs::path& dir, const Sides& sides, WriteRun& run) {
                       const fs::path keeps = appendOnlyFolder(dir, sides, run);
                       // The folder is empty when it becomes append-only, so x.pdf is a new name,
                       // which such a folder still accepts.
                       makeAppendOnly(keeps);
                       return (keeps / "x.pdf").string();
                     },
                     "",
                     [](const fs::path& dir) {
                       expectBytes(dir / "keeps/x.pdf", kNew);
                       EXPECT_EQ(namesIn(dir / "keeps"), std::vector<std::string>{"x.pdf"});
                     }}),
        testing::Bool()),
    [](const auto& info) {
      // Produces names such as "fifo_of_another_user_refused_as_nobody", one for each of the 11
      // rows and each value of the bool.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "_as_nobody" : "_as_root");
    });

}  // namespace
}  // namespace textfile
