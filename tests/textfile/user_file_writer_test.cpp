/*
 * Tests writeUserFile and UserFileWriter against many kinds of target: own files, hard-linked
 * files, files of another owner, read-only and flagged files, links, FIFOs and terminals. The
 * table suites prepare a target in a fresh TempDir and fill a WriteRun with the user, environment,
 * size limit, chunks and commit choice. They pass both to writeInChild or killWrite, then compare
 * the file's bytes, mode, owner, inode and link count, and the folder's names, before and after.
 * Rows that need root or file flags skip themselves on machines without them. The fixture tests
 * drive a writer directly, in the order open, write, then commit or abandon, and check its failure
 * text.
 */
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/textfile/child_writes.h"
#include "textfile/user_file_writer.h"

namespace textfile {
namespace {

// What a row expects of the target once the write is done.
enum class Outcome { Replaced, WrittenInPlace, Refused, Untouched };

// Sets a file's flags (append-only, immutable), as chattr does; returns the path.
std::string withFileFlags(const std::string& path, int flags) {
  // FS_IOC_SETFLAGS replaces the whole flag word with the given value, so only the flags passed in
  // stay set.
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0 || ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
    // The failure is nonfatal, so the row goes on and fails on its own checks rather than stopping
    // here.
    ADD_FAILURE() << "cannot set the flags of " << path << ": " << std::strerror(errno);
  }
  // The descriptor is closed only when the open succeeded, even if the ioctl failed.
  if (fd >= 0) close(fd);
  return path;
}

// Whether files in the folder can be given flags (ext4 can, tmpfs cannot).
bool fileFlagsWork(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  // The probe asks for the folder's flags: if the file system does not support them, the ioctl
  // fails and this returns false.
  const bool works = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (fd >= 0) close(fd);
  return works;
}

// What a row needs of the machine: root to hand a file to another user, to write as one or
// to set a file's flags, and a file system that has those flags.
enum class Needs { Nothing, Root, RootAndFileFlags };

// One row of the target table: how to prepare the target, what the machine must offer, and what
// the write must leave.
struct TargetCase {
  const char* name;
  Needs needs;
  // Prepares the target in the folder and says how to write it.
  std::function<std::string(const fs::path&, WriteRun&)> prepare;
  Outcome outcome;
  // Used only when outcome is Refused; it becomes the text after the quoted path in the expected
  // failure.
  const char* reason = "";  // the failure's reason, for a refusal
};

// gtest calls this to print a row, so a failing row shows up by its name rather than as raw bytes.
void PrintTo(const TargetCase& row, std::ostream* out) { *out << row.name; }

class UserFileTargets : public testing::TestWithParam<TargetCase> {
 protected:
  // Files made append-only or immutable must lose that before their folder can go.
  ~UserFileTargets() override {
    // This runs before dir_ is destroyed, because members are destroyed after the destructor body.
    // So every entry has lost its flags by the time the folder is removed.
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      // O_NONBLOCK keeps the open from waiting on a special file. Entries that cannot be opened
      // are skipped, and ioctl errors are ignored.
      const int fd = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK);
      int none = 0;
      if (fd >= 0) ioctl(fd, FS_IOC_SETFLAGS, &none);
      if (fd >= 0) close(fd);
    }
  }

  testsupport::TempDir dir_;
};

TEST_P(UserFileTargets, AreWrittenByTheirRule) {
  // Any row that needs root is skipped for other users. Rows that also need flags are checked for
  // file-system support only after that.
  if (GetParam().needs != Needs::Nothing && !runningAsRoot()) {
    GTEST_SKIP() << "needs root to hand a file to another user, to set a file's flags or a "
                    "security attribute";
  }
  if (GetParam().needs == Needs::RootAndFileFlags && !fileFlagsWork(dir_.path())) {
    GTEST_SKIP() << "the temp folder's file system has no append-only or immutable flag";
  }
  WriteRun run;
  // prepare may change run (user, environment, size limit, chunks, commit), so the run is filled
  // in before the write.
  const std::string path = GetParam().prepare(dir_.path(), run);
  const auto before = stateOf(path);
  ASSERT_TRUE(before);
  // The names in the target's own folder are recorded, because some rows put the target in a
  // subfolder.
  const auto namesBefore = namesIn(fs::path(path).parent_path());

  // The write runs through writeInChild with the row's settings; only its failure text is checked
  // here.
  const std::string failure = writeInChild(path, run).failure;

  const auto after = stateOf(path);
  ASSERT_TRUE(after);
  // Every outcome keeps the target's mode and owner, even when a new file takes its place.
  EXPECT_EQ(after->mode, before->mode);
  EXPECT_EQ(after->owner, before->owner);
  // Temporary files and backups must all be gone, whatever the outcome.
  EXPECT_EQ(namesIn(fs::path(path).parent_path()), namesBefore) << "no file left behind";
  const Outcome outcome = GetParam().outcome;
  const bool written = outcome == Outcome::Replaced || outcome == Outcome::WrittenInPlace;
  // A refusal reads 'Cannot write "<path>": <reason>'; every other outcome reports an empty
  // failure.
  EXPECT_EQ(failure, outcome == Outcome::Refused
                         ? "Cannot write \"" + path + "\": " + GetParam().reason
                         : std::string());
  // Replaced and WrittenInPlace end with kNew; Refused and Untouched must still hold the whole of
  // kOld.
  EXPECT_EQ(after->bytes, written ? kNew : kOld);
  // The inode changes exactly when the file was replaced. In-place writes, refusals and abandoned
  // writes all keep the same inode.
  EXPECT_EQ(after->inode != before->inode, outcome == Outcome::Replaced) << "a new file";
  // The link count stays the same, so a second name still points at the written file.
  EXPECT_EQ(after->links, before->links);
}

// The name is fixed, so there is one old file per folder.
std::string oldFile(const fs::path& folder, mode_t mode = 0644) {
  const std::string path = (folder / "target.txt").string();
  std::ofstream(path, std::ios::binary) << kOld;
  // chmod comes after the write, so a 0444 mode does not block writing the old bytes. It also sets
  // the exact mode whatever the umask.
  chmod(path.c_str(), mode);
  return path;
}

// Gives a file a second name, as a hard link.
void addSecondName(const std::string& path, const fs::path& other) {
  // EXPECT rather than ASSERT, since this helper returns nothing and is called from prepare
  // functions.
  EXPECT_EQ(link(path.c_str(), other.c_str()), 0) << std::strerror(errno);
}

// The old file with a second name beside it.
std::string linkedOldFile(const fs::path& folder) {
  const std::string path = oldFile(folder);
  addSecondName(path, folder / "other-name.txt");
  return path;
}

// An own file in a folder that takes no new files, written by a user with a state folder of
// its own ("state" beside that folder).
std::string fileInAFolderThatRefusesNewFiles(const fs::path& folder, WriteRun& run) {
  // The target goes in the locked subfolder, and the state folder sits beside it as its sibling.
  const fs::path locked = folder / "locked";
  const fs::path state = folder / "state";
  fs::create_directory(locked);
  fs::create_directory(state);
  const std::string path = oldFile(locked);
  // The writer finds the state folder through XDG_STATE_HOME; the KilledWrites row expects its
  // backup there.
  run.environment = {{"XDG_STATE_HOME", state.string()}};
  // The superuser may add files anywhere: the write runs as another user.
  if (runningAsRoot()) {
    // 0755 on the test folder lets the other user reach the files below it.
    chmod(folder.c_str(), 0755);
    // The file and the state folder go to the other user; the locked folder stays the runner's, so
    // that user cannot add files to it.
    if (chown(path.c_str(), kNobody, kNobody) != 0 || chown(state.c_str(), kNobody, kNobody) != 0) {
      ADD_FAILURE() << "cannot prepare: " << std::strerror(errno);
    }
    run.asUser = kNobody;
  }
  // The folder is locked last, because no file could be created in it after this.
  chmod(locked.c_str(), 0555);
  return path;
}

// Each instance is named after its row, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(
    Rules, UserFileTargets,
    testing::Values(
        TargetCase{"own_file_replaced_keeping_its_mode", Needs::Nothing,
                   [](const fs::path& folder, WriteRun&) { return oldFile(folder, 0640); },
                   Outcome::Replaced},
        TargetCase{"hard_linked_file_written_in_place_for_both_names", Needs::Nothing,
                   [](const fs::path& folder, WriteRun&) { return linkedOldFile(folder); },
                   Outcome::WrittenInPlace},
        TargetCase{"file_of_another_owner_written_in_place", Needs::Root,
                   [](const fs::path& folder, WriteRun&) {
                     const std::string path = oldFile(folder);
                     // As root, the file is handed to another user while the write still runs as
                     // root.
                     if (chown(path.c_str(), kNobody, kNobody) != 0) ADD_FAILURE();
                     return path;
                   },
                   Outcome::WrittenInPlace},
        TargetCase{"own_file_in_a_folder_that_refuses_new_files_written_in_place", Needs::Nothing,
                   fileInAFolderThatRefusesNewFiles, Outcome::WrittenInPlace},
        TargetCase{"read_only_file_refused", Needs::Nothing,
                   [](const fs::path& folder, WriteRun&) { return oldFile(folder, 0444); },
                   Outcome::Refused, "the file is read-only"},
        TargetCase{"read_only_file_of_another_owner_refused_even_to_root", Needs::Root,
                   [](const fs::path& folder, WriteRun&) {
                     // Root is not held back by mode bits when opening a file. The expected
                     // refusal therefore shows that the writer goes by the file's mode.
                     const std::string path = oldFile(folder, 0444);
                     if (chown(path.c_str(), kNobody, kNobody) != 0) ADD_FAILURE();
                     return path;
                   },
                   Outcome::Refused, "the file is read-only"},
        TargetCase{"file_the_writer_may_not_write_refused", Needs::Root,
                   [](const fs::path& folder, WriteRun& run) {
                     // The folder is opened to other users, but the 0644 file stays root's, so the
                     // writer running as another user gets EACCES.
                     chmod(folder.c_str(), 0755);
                     run.asUser = kNobody;
                     return oldFile(folder, 0644);
                   },
                   Outcome::Refused, "Permission denied"},
        TargetCase{"file_too_large_for_the_size_limit_left_whole", Needs::Nothing,
                   [](const fs::path& folder, WriteRun& run) {
                     // The new bytes run one byte past the limit, so the write fails and the old
                     // file must stay whole.
                     run.fileSizeLimit = kNew.size() - 1;
                     return oldFile(folder);
                   },
                   Outcome::Refused, "File too large"},
        TargetCase{"linked_file_too_large_refused_by_reserving_its_length_first", Needs::Nothing,
                   [](const fs::path& folder, WriteRun& run) {
                     // The same limit on a linked file, which is written in place. The old bytes
                     // must still be intact after the refusal.
                     run.fileSizeLimit = kNew.size() - 1;
                     return linkedOldFile(folder);
                   },
                   Outcome::Refused, "File too large"},
        TargetCase{"linked_file_failing_in_a_later_chunk_gets_its_old_bytes_back", Needs::Nothing,
                   [](const fs::path& folder, WriteRun& run) {
                     // Three chunks against a limit of twice a chunk plus one: with a 10-byte kNew
                     // the limit is 21, the first two chunks reach 20, and the third would pass
                     // 21. The first failure therefore comes after in-place bytes have already
                     // changed.
                     run.chunks = {kNew, kNew, kNew};
                     run.fileSizeLimit = 2 * kNew.size() + 1;
                     return linkedOldFile(folder);
                   },
                   Outcome::Refused, "File too large"},
        TargetCase{"linked_file_longer_than_the_size_limit_refused_as_no_backup_can_hold_it",
                   Needs::Nothing,
                   [](const fs::path& folder, WriteRun& run) {
                     // The limit is two bytes below the old length, so the small first chunk fits
                     // but no copy of the old content can.
                     run.chunks = {"ab", kNew};
                     run.fileSizeLimit = kOld.size() - 2;
                     return linkedOldFile(folder);
                   },
                   Outcome::Refused, "the old content could not be kept aside: File too large"},
        TargetCase{"large_linked_file_written_in_place_with_no_usable_temp_folder", Needs::Nothing,
                   [](const fs::path& folder, WriteRun& run) {
                     // TMPDIR names a folder that does not exist, so nothing can be staged through
                     // TMPDIR.
                     run.environment = {{"TMPDIR", "/nonexistent"}};
                     const std::string path = oldFile(folder);
                     // 17 << 20 is 17,825,792 bytes of 'x', which replace kOld before the second
                     // name is added.
                     std::ofstream(path, std::ios::binary) << std::string(17 << 20, 'x');
                     addSecondName(path, folder / "other-name.txt");
                     return path;
                   },
                   Outcome::WrittenInPlace},
        TargetCase{"own_file_with_the_longest_name_replaced", Needs::Nothing,
                   [](const fs::path& folder, WriteRun&) {
                     // 255 bytes is NAME_MAX on common Linux file systems, so the target's name
                     // has no room to be made longer.
                     const std::string path = (folder / std::string(255, 'n')).string();
                     std::ofstream(path, std::ios::binary) << kOld;
                     return path;
                   },
                   Outcome::Replaced},
        TargetCase{"linked_file_with_the_longest_name_written_in_place", Needs::Nothing,
                   [](const fs::path& folder, WriteRun&) {
                     const std::string path = (folder / std::string(255, 'n')).string();
                     std::ofstream(path, std::ios::binary) << kOld;
                     addSecondName(path, folder / "other-name.txt");
                     return path;
                   },
                   Outcome::WrittenInPlace},
        TargetCase{"append_only_file_refused", Needs::RootAndFileFlags,
                   [](const fs::path& folder, WriteRun&) {
                     // The flag is set after the old bytes are written; with it set, that write
                     // would fail.
                     return withFileFlags(oldFile(folder), FS_APPEND_FL);
                   },
                   Outcome::Refused, "it is append-only"},
        TargetCase{"immutable_file_refused", Needs::RootAndFileFlags,
                   [](const fs::path& folder, WriteRun&) {
                     return withFileFlags(oldFile(folder), FS_IMMUTABLE_FL);
                   },
                   Outcome::Refused, "it is immutable"},
        TargetCase{"own_file_whose_attributes_the_new_file_cannot_take_written_in_place",
                   Needs::Root,
                   [](const fs::path& folder, WriteRun& run) {
                     // Only the superuser may set a security attribute; the writer is not one.
                     chmod(folder.c_str(), 0755);
                     const std::string path = oldFile(folder);
                     // The attribute is set by root before the file and folder go to the other
                     // user, who then runs the write.
                     if (setxattr(path.c_str(), "security.foliora", "kept", 4, 0) != 0 ||
                         chown(path.c_str(), kNobody, kNobody) != 0 ||
                         chown(folder.c_str(), kNobody, kNobody) != 0) {
                       ADD_FAILURE() << "cannot prepare: " << std::strerror(errno);
                     }
                     run.asUser = kNobody;
                     return path;
                   },
                   Outcome::WrittenInPlace},
        TargetCase{"abandoned_own_file_left_whole", Needs::Nothing,
                   [](const fs::path& folder, WriteRun& run) {
                     // commit = false ends the run without committing, so the target must keep its
                     // bytes and its inode.
                     run.commit = false;
                     return oldFile(folder);
                   },
                   Outcome::Untouched},
        TargetCase{"abandoned_linked_file_gets_its_old_bytes_back", Needs::Nothing,
                   [](const fs::path& folder, WriteRun& run) {
                     // For a linked file, any bytes already written in place must be put back to
                     // the old content.
                     run.commit = false;
                     return linkedOldFile(folder);
                   },
                   Outcome::Untouched}),
    [](const auto& info) { return std::string(info.param.name); });

// Fixture for the tests that call the writer directly rather than through the table.
class UserFileWriting : public testing::Test {
 protected:
  testsupport::TempDir dir_;
};

TEST_F(UserFileWriting, NewFileGetsTheUsualModeAndNothingElseIsLeft) {
  const std::string path = (dir_.path() / "new.pdf").string();
  // umask is fixed at 022 around the call, so the mode check does not depend on the runner's
  // umask. The old mask is put back right after.
  const mode_t mask = umask(022);
  EXPECT_EQ(writeUserFile(path, kNew), std::nullopt);
  umask(mask);
  const auto after = stateOf(path);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->bytes, kNew);
  // Only the permission bits are compared; the file-type bits are masked off.
  EXPECT_EQ(after->mode & 0777, 0644u);
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"new.pdf"});
}

TEST_F(UserFileWriting, StreamedChunksShorterThanTheOldFileCutItInPlace) {
  // The checks read the other name, so the bytes can only have arrived through the shared inode,
  // written in place.
  const std::string path = linkedOldFile(dir_.path());
  WriteRun run;
  // The three chunks, one of them empty, total 3 bytes, shorter than kOld, so the file must be cut
  // to "abc" rather than keep a tail of old bytes.
  run.chunks = {"a", "", "bc"};
  EXPECT_EQ(writeInChild(path, run).failure, "");
  EXPECT_EQ(testsupport::readBytes(dir_.path() / "other-name.txt"), "abc");
}

TEST_F(UserFileWriting, LinkIsFollowedAndStaysALink) {
  const std::string file = oldFile(dir_.path());
  const fs::path link = dir_.path() / "link.txt";
  // The link points at target.txt, which keeps the old bytes.
  fs::create_symlink(file, link);
  EXPECT_EQ(writeUserFile(link.string(), kNew), std::nullopt);
  // The link itself must still be a link; only the file it points at is written.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testsupport::readBytes(file), kNew);
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"link.txt", "target.txt"}));
}

TEST_F(UserFileWriting, FolderAndMissingPlacesAreRefused) {
  const std::string folder = dir_.path().string();
  // A folder fails with the strerror text for EISDIR.
  EXPECT_EQ(writeUserFile(folder, kNew), "Cannot write \"" + folder + "\": Is a directory");
  const std::string nowhere = (dir_.path() / "no-folder" / "x.pdf").string();
  // A path whose parent folder is missing fails with the ENOENT text.
  EXPECT_EQ(writeUserFile(nowhere, kNew),
            "Cannot write \"" + nowhere + "\": No such file or directory");
  const fs::path dangling = dir_.path() / "dangling";
  fs::create_symlink(dir_.path() / "missing", dangling);
  // A link to a missing file gets its own reason rather than a system error text.
  EXPECT_EQ(writeUserFile(dangling.string(), kNew),
            "Cannot write \"" + dangling.string() + "\": it is a link to a missing file");
}

// A FIFO stands in for every device node: written into, never replaced.
TEST_F(UserFileWriting, FifoWithAReaderIsWrittenIntoAndStaysAFifo) {
  const std::string fifo = (dir_.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // O_NONBLOCK lets the reader open without waiting for a writer. The reader has to exist before
  // the write, or the writer is refused, as the next test shows.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  WriteRun run;
  run.chunks = {"first ", "second"};
  EXPECT_EQ(writeInChild(fifo, run).failure, "");
  char got[64] = {};
  // 12 bytes is "first " (6) plus "second" (6). got was zeroed, so the STREQ check finds its
  // terminator.
  EXPECT_EQ(read(reader, got, sizeof got), 12);
  EXPECT_STREQ(got, "first second");
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  // No temporary name appeared beside the FIFO.
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"fifo"});
}

TEST_F(UserFileWriting, FifoWithoutAReaderIsRefusedAtOnce) {
  const std::string fifo = (dir_.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Opening a FIFO for writing with no reader fails with ENXIO, and the writer adds its own
  // explanation.
  EXPECT_EQ(writeUserFile(fifo, kNew),
            "Cannot write \"" + fifo +
                "\": no program is reading from this FIFO (No such device or address)");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(UserFileWriting, FifoWhoseReaderLeavesFailsWithTheReason) {
  const std::string fifo = (dir_.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  UserFileWriter writer;
  // The reader is still open when the writer opens, so the open succeeds.
  ASSERT_TRUE(writer.open(fifo));
  // Closing the only reader makes the next write fail with EPIPE, reported as "Broken pipe".
  close(reader);
  EXPECT_FALSE(writer.write(kNew));
  EXPECT_EQ(writer.failure(), "Cannot write \"" + fifo + "\": Broken pipe");
}

TEST_F(UserFileWriting, OpenDescriptorIsWrittenIntoAndLeftOpenButATerminalIsRefused) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  UserFileWriter writer;
  ASSERT_TRUE(writer.openDescriptor(ends[1], "standard output"));
  EXPECT_TRUE(writer.write("bytes"));
  // Committing a borrowed descriptor must not close it; the next write through it checks this.
  EXPECT_TRUE(writer.commit()) << writer.failure();
  EXPECT_EQ(write(ends[1], "!", 1), 1) << "left open for its owner";
  close(ends[1]);
  // readAll sees end of file only once the write end is closed, so the close comes before it.
  EXPECT_EQ(readAll(ends[0]), "bytes!");

  // O_NOCTTY keeps the new pseudo-terminal from becoming the test's controlling terminal.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal to stand in for a terminal";
  // The same writer object is reused after its commit, now with a terminal descriptor, and is
  // refused.
  EXPECT_FALSE(writer.openDescriptor(terminal, "standard output"));
  EXPECT_EQ(writer.failure(), "Cannot write standard output: it is a terminal");
  // Named by its path (/dev/tty, or /dev/stdout on a terminal), it is refused all the same.
  ASSERT_EQ(grantpt(terminal) == 0 && unlockpt(terminal) == 0, true);
  const std::string named = ptsname(terminal);
  EXPECT_EQ(writeUserFile(named, kNew), "Cannot write \"" + named + "\": it is a terminal");
  close(terminal);
}

TEST_F(UserFileWriting, SecondWriterOfOneTargetIsRefusedAtOnce) {
  const std::string own = oldFile(dir_.path());
  const std::string linked = dir_.write("linked.pdf", kOld);
  addSecondName(linked, dir_.path() / "other-name.pdf");
  // Both a file the writer can replace and a linked file written in place take the same lock.
  for (const std::string& path : {own, linked}) {
    SCOPED_TRACE(path);
    UserFileWriter first;
    // first stays open with data written, so it holds the target while second tries.
    ASSERT_TRUE(first.open(path));
    ASSERT_TRUE(first.write(kNew));
    UserFileWriter second;
    // The second open fails at once rather than waiting for the lock.
    EXPECT_FALSE(second.open(path));
    EXPECT_EQ(second.failure(),
              "Cannot write \"" + path + "\": it is being written by another Foliora run");
    second.abandon();
    EXPECT_TRUE(first.commit()) << first.failure();
    EXPECT_EQ(testsupport::readBytes(path), kNew);
    // Once first has committed, the same target opens again, so the lock ends with the write.
    EXPECT_TRUE(second.open(path)) << "the lock goes with the write";
  }
}

TEST_F(UserFileWriting, NewFileNeverReplacesOneAnotherWriterMadeMeanwhile) {
  const std::string path = (dir_.path() / "new.pdf").string();
  UserFileWriter first;
  UserFileWriter second;
  // Both writers open a path that does not exist yet; neither is refused at open.
  ASSERT_TRUE(first.open(path));
  ASSERT_TRUE(second.open(path));
  ASSERT_TRUE(first.write(kNew));
  ASSERT_TRUE(second.write(kOld));
  EXPECT_TRUE(first.commit()) << first.failure();
  // The clash is caught at commit: the file first made is not overwritten, and second's bytes
  // never reach the folder.
  EXPECT_FALSE(second.commit());
  EXPECT_EQ(second.failure(),
            "Cannot write \"" + path + "\": another program made it while it was being written");
  EXPECT_EQ(testsupport::readBytes(path), kNew);
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"new.pdf"});
}

// The access control list "user::rw-, user nobody: rw-, group::r--, mask::rw-, other::---" as
// the system stores it.
std::string aclGrantingNobodyWrite() {
  std::string value;
  // Writes a 32-bit value least significant byte first, four bytes in all.
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) value += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    // Each entry is eight bytes: tag in the low 16 bits and permission in the high 16 bits of the
    // first word, then the id as the second word.
    put32(tag | (static_cast<std::uint32_t>(perm) << 16));
    put32(id);
  };
  put32(2);  // the format's version
  entry(0x01, 6, 0xffffffff);
  entry(0x02, 6, kNobody);
  entry(0x04, 4, 0xffffffff);
  entry(0x10, 6, 0xffffffff);
  entry(0x20, 0, 0xffffffff);
  return value;
}

std::vector<std::pair<std::string, std::string>> attributesOf(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> attributes;
  char names[4096];
  // listxattr fills names with NUL-terminated names back to back. On failure it returns -1, so the
  // loop never runs and the list is empty.
  const ssize_t size = listxattr(path.c_str(), names, sizeof names);
  // Each step moves past one name and its NUL terminator to the start of the next name.
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t length = getxattr(path.c_str(), names + at, value, sizeof value);
    // A failed getxattr gives -1, clamped to 0, so the attribute is kept with an empty value.
    attributes.emplace_back(names + at, std::string(value, std::max<ssize_t>(length, 0)));
  }
  // Sorted so that the comparisons do not depend on the order the file system lists names in.
  std::sort(attributes.begin(), attributes.end());
  return attributes;
}

TEST_F(UserFileWriting, ReplacedFileKeepsItsExtendedAttributesAndAccessList) {
  const std::string path = oldFile(dir_.path(), 0640);
  const std::string acl = aclGrantingNobodyWrite();
  // The user attribute and the access list are set together; if either fails, the file system
  // cannot take part and the test is skipped.
  if (setxattr(path.c_str(), "user.foliora-note", "kept", 4, 0) != 0 ||
      setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the temp folder's file system takes no extended attributes or access "
                    "lists: "
                 << std::strerror(errno);
  }
  const auto before = stateOf(path);
  const auto attributes = attributesOf(path);
  // Exactly the two attributes just set, so nothing else the file system adds makes the comparison
  // unclear.
  ASSERT_EQ(attributes.size(), 2u);

  EXPECT_EQ(writeUserFile(path, kNew), std::nullopt);

  const auto after = stateOf(path);
  ASSERT_TRUE(after);
  // A new inode proves the file was replaced rather than written in place, yet the next check
  // wants both attributes carried over.
  EXPECT_NE(after->inode, before->inode) << "replaced by a new file";
  EXPECT_EQ(after->bytes, kNew);
  EXPECT_EQ(after->mode, before->mode);
  EXPECT_EQ(attributesOf(path), attributes);
}

TEST_F(UserFileWriting, ReplacedFileTakesNoAccessListFromItsFolderButANewFileDoes) {
  const std::string own = oldFile(dir_.path(), 0640);
  const std::string acl = aclGrantingNobodyWrite();
  // The default list on the folder is what files created in it inherit.
  if (setxattr(dir_.path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the temp folder's file system takes no access lists: " << std::strerror(errno);
  }
  const auto before = stateOf(own);

  EXPECT_EQ(writeUserFile(own, kNew), std::nullopt);
  const std::string made = (dir_.path() / "new.pdf").string();
  EXPECT_EQ(writeUserFile(made, kNew), std::nullopt);

  const auto after = stateOf(own);
  ASSERT_TRUE(after);
  EXPECT_NE(after->inode, before->inode) << "replaced by a new file";
  EXPECT_EQ(after->mode, before->mode);
  // The replacement was created in that folder, yet it must not take the folder's default list,
  // because the old file had none.
  EXPECT_TRUE(attributesOf(own).empty()) << "no one gains access through the folder's default";
  const auto inherited = attributesOf(made);
  ASSERT_EQ(inherited.size(), 1u);
  // The file that did not exist before inherits the default, as a new file in that folder should;
  // it appears as its access list.
  EXPECT_EQ(inherited.front().first, "system.posix_acl_access");
}

// Where the old content stays when a write is killed halfway, as a crash or power cut ends it.
enum class Kept { InTheOldFile, NowhereAsThereWasNone, InABackupBeside, InTheStateFolder };

// One row of the kill table: how to prepare the target and where the old content must survive.
struct KillCase {
  const char* name;
  Needs needs;
  std::function<std::string(const fs::path&, WriteRun&)> prepare;
  Kept kept;
};

void PrintTo(const KillCase& row, std::ostream* out) { *out << row.name; }

class KilledWrites : public testing::TestWithParam<KillCase> {
 protected:
  testsupport::TempDir dir_;
};

// Returns full paths of the folder's entries whose names carry the backup prefix.
std::vector<std::string> backupsIn(const fs::path& folder) {
  std::vector<std::string> found;
  for (const std::string& name : namesIn(folder)) {
    if (name.starts_with(".foliora-backup-")) found.push_back((folder / name).string());
  }
  return found;
}

TEST_P(KilledWrites, LeaveTheOldContentWholeAndTheNextWriteSaysWhere) {
  if (GetParam().needs != Needs::Nothing && !runningAsRoot()) {
    GTEST_SKIP() << "needs root to hand a file to another user or to write as one";
  }
  WriteRun run;
  const std::string path = GetParam().prepare(dir_.path(), run);
  const fs::path folder = fs::path(path).parent_path();
  const auto before = stateOf(path);
  const auto namesBefore = namesIn(folder);

  killWrite(path, run);

  const auto after = stateOf(path);
  const Kept kept = GetParam().kept;
  // In these two cases the kill must leave the folder exactly as it was, and a target that did not
  // exist must still not exist.
  if (kept == Kept::InTheOldFile || kept == Kept::NowhereAsThereWasNone) {
    EXPECT_EQ(namesIn(folder), namesBefore) << "no file left behind";
    ASSERT_EQ(after.has_value(), before.has_value());
    if (after) {
      EXPECT_EQ(after->bytes, kOld);
    }
    return;
  }
  // A backup sits beside the target, or under the state folder that the locked-folder row points
  // XDG_STATE_HOME at.
  const fs::path backupFolder =
      kept == Kept::InABackupBeside ? folder : dir_.path() / "state" / "foliora";
  const auto backups = backupsIn(backupFolder);
  ASSERT_EQ(backups.size(), 1u);
  const auto backup = stateOf(backups.front());
  ASSERT_TRUE(after);
  // The kill came while the target was being written in place, so it already holds the new bytes
  // and the old bytes survive only in the backup.
  EXPECT_EQ(after->bytes, kNew) << "the target was being written in place";
  EXPECT_EQ(backup->bytes, kOld);
  // Every permission bit of the backup must also be set on the target. A 0604 target with a 0644
  // backup leaves 0040 and fails.
  EXPECT_EQ(backup->mode & 0777 & ~(before->mode & 0777), 0u) << "no wider open than the target";
  // The backup's name may be at most 48 characters long.
  EXPECT_LE(fs::path(backups.front()).filename().string().size(), 48u);

  // The next write with the same settings must succeed and say where the earlier content is kept.
  const Written next = writeInChild(path, run);
  EXPECT_EQ(next.failure, "");
  EXPECT_EQ(next.notice, "An earlier write of \"" + path +
                             "\" was cut off; the content it replaced is kept in \"" +
                             backups.front() + "\"");
  // The backup survives that write unchanged, and no second backup is made.
  EXPECT_EQ(backupsIn(backupFolder), backups) << "kept, and no other left";
  EXPECT_EQ(testsupport::readBytes(backups.front()), kOld);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, KilledWrites,
    testing::Values(KillCase{"own_file_replaced", Needs::Nothing,
                             [](const fs::path& folder, WriteRun&) { return oldFile(folder); },
                             Kept::InTheOldFile},
                    KillCase{"own_file_replaced_by_an_unprivileged_user", Needs::Root,
                             [](const fs::path& folder, WriteRun& run) {
                               // 0755 lets the other user reach the subfolder, which is handed to
                               // them along with the file.
                               chmod(folder.c_str(), 0755);
                               const fs::path theirs = folder / "theirs";
                               fs::create_directory(theirs);
                               const std::string path = oldFile(theirs);
                               if (chown(theirs.c_str(), kNobody, kNobody) != 0 ||
                                   chown(path.c_str(), kNobody, kNobody) != 0) {
                                 ADD_FAILURE() << "cannot prepare: " << std::strerror(errno);
                               }
                               run.asUser = kNobody;
                               return path;
                             },
                             Kept::InTheOldFile},
                    KillCase{"new_file", Needs::Nothing,
                             [](const fs::path& folder, WriteRun&) {
                               return (folder / "new.pdf").string();
                             },
                             Kept::NowhereAsThereWasNone},
                    KillCase{"hard_linked_file", Needs::Nothing,
                             [](const fs::path& folder, WriteRun&) {
                               const std::string path = oldFile(folder, 0640);
                               addSecondName(path, folder / "other-name.txt");
                               return path;
                             },
                             Kept::InABackupBeside},
                    KillCase{"file_of_another_owner", Needs::Root,
                             [](const fs::path& folder, WriteRun&) {
                               // Mode 0604 makes the backup check above compare against a mode
                               // that is not the default.
                               const std::string path = oldFile(folder, 0604);
                               if (chown(path.c_str(), kNobody, kNobody) != 0) ADD_FAILURE();
                               return path;
                             },
                             Kept::InABackupBeside},
                    KillCase{"own_file_in_a_folder_that_refuses_new_files", Needs::Nothing,
                             fileInAFolderThatRefusesNewFiles, Kept::InTheStateFolder}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace textfile
