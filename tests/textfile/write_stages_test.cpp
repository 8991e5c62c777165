// A write killed at each of its stages, as a crash would end it, and what the next run finds.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/textfile/child_writes.h"

namespace textfile {
namespace {

// Which kind of target a stage row writes: a file that can be replaced, or one with a second name
// that is written in place.
enum class Target { OwnFile, LinkedFile };

// What the kill leaves: the target's bytes, and whether a backup of the old bytes is named.
struct StageCase {
  const char* name;
  Target target;
  // A named stage stops the write right after that stage; with none, it stops once the first chunk
  // is written.
  std::optional<WriteStage> stage;  // none: once the first chunk is written
  // The bytes the target must hold right after the kill.
  std::string targetAfterKill;
  bool backupNamed;
  // When set, the writer cannot make an unnamed file and must name each new file as it creates it.
  bool withoutUnnamedFiles = false;  // every new file is named at once; needs root
};

void PrintTo(const StageCase& row, std::ostream* out) { *out << row.name; }

class KilledAtAStage : public testing::TestWithParam<StageCase> {
 protected:
  testsupport::TempDir dir_;
};

std::vector<std::string> namesStarting(const fs::path& folder, std::string_view prefix) {
  std::vector<std::string> found;
  for (const std::string& name : namesIn(folder)) {
    if (name.starts_with(prefix)) found.push_back(name);
  }
  return found;
}

TEST_P(KilledAtAStage, LeavesAWholeFileAndTheNextRunTidiesUp) {
  const StageCase& row = GetParam();
  if (row.withoutUnnamedFiles && !runningAsRoot()) {
    GTEST_SKIP() << "needs root to hide /proc, through which an unnamed file is named";
  }
  const std::string path = dir_.write("target.pdf", kOld);
  if (row.target == Target::LinkedFile) {
    // The second name makes the write happen in place.
    ASSERT_EQ(link(path.c_str(), (dir_.path() / "other-name.pdf").c_str()), 0);
  }
  const auto namesBefore = namesIn(dir_.path());
  WriteRun run;
  run.withoutUnnamedFiles = row.withoutUnnamedFiles;

  killWrite(path, run, row.stage);

  EXPECT_EQ(testsupport::readBytes(path), row.targetAfterKill);
  const auto backups = namesStarting(dir_.path(), ".foliora-backup-");
  // A backup appears under its final name only once it is complete, so a kill mid-copy leaves no
  // backup name.
  ASSERT_EQ(backups.size(), row.backupNamed ? 1u : 0u) << "a backup takes a name only whole";
  if (row.backupNamed) {
    EXPECT_EQ(testsupport::readBytes(dir_.path() / backups.front()), kOld);
  }

  // A kill leaves a temporary name only where the new file or backup was named before it was
  // done with: after naming the new file, or where no file can be made without a name.
  const bool temporaryLeft =
      row.stage == WriteStage::TemporaryNamed || (row.withoutUnnamedFiles && !row.backupNamed);
  // Every name with the writer's dot prefix that is not a backup counts as a temporary.
  EXPECT_EQ(namesStarting(dir_.path(), ".foliora-").size() - backups.size(),
            temporaryLeft ? 1u : 0u);

  const Written next = writeInChild(path, run);
  EXPECT_EQ(next.failure, "");
  // A notice is given only when a backup was left; otherwise the next write reports nothing.
  EXPECT_EQ(next.notice, row.backupNamed
                             ? "An earlier write of \"" + path +
                                   "\" was cut off; the content it replaced is kept in \"" +
                                   (dir_.path() / backups.front()).string() + "\""
                             : "");
  EXPECT_EQ(testsupport::readBytes(path), kNew);
  // The folder must end as before, plus any named backup, which the next run keeps. Killed
  // temporaries are gone.
  auto namesAfter = namesBefore;
  if (row.backupNamed) namesAfter.push_back(backups.front());
  // Sorted to match the order namesIn gives.
  std::sort(namesAfter.begin(), namesAfter.end());
  EXPECT_EQ(namesIn(dir_.path()), namesAfter) << "the killed run's temporary file is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Stages, KilledAtAStage,
    testing::Values(
        StageCase{"in_place_while_the_backup_is_written", Target::LinkedFile,
                  WriteStage::BackupWritten, kOld, false},
        StageCase{"in_place_once_the_backup_is_named", Target::LinkedFile, WriteStage::BackupNamed,
                  kOld, true},
        StageCase{"in_place_halfway", Target::LinkedFile, std::nullopt, kNew, true},
        StageCase{"in_place_after_the_cut", Target::LinkedFile, WriteStage::TargetCut, kNew, true},
        StageCase{"replacing_halfway", Target::OwnFile, std::nullopt, kOld, false},
        StageCase{"replacing_once_the_new_file_has_its_temporary_name", Target::OwnFile,
                  WriteStage::TemporaryNamed, kOld, false},
        StageCase{"replacing_after_the_rename", Target::OwnFile, WriteStage::Renamed, kNew, false},
        StageCase{"in_place_while_the_backup_is_written_under_a_temporary_name", Target::LinkedFile,
                  WriteStage::BackupWritten, kOld, false, true},
        StageCase{"in_place_once_the_backup_is_renamed", Target::LinkedFile,
                  WriteStage::BackupNamed, kOld, true, true},
        StageCase{"replacing_halfway_under_a_temporary_name", Target::OwnFile, std::nullopt, kOld,
                  false, true}),
    [](const auto& info) { return std::string(info.param.name); });

class Leftovers : public testing::Test {
 protected:
  testsupport::TempDir dir_;
};

// Only a file that no run holds, that the user owns and that has the writer's own pattern
// goes; the rest of the folder stays as it was.
TEST_F(Leftovers, OnlyTheUsersUnlockedTemporariesAreRemoved) {
  // The names have a six-character suffix; only "toolong1" has eight, so only it falls outside the
  // pattern.
  const std::string left = dir_.write(".foliora-AbC123", "left by a killed run");
  const std::string held = dir_.write(".foliora-held00", "being written");
  const std::string other = dir_.write(".foliora-theirs", "another user's");
  const std::string unlike = dir_.write(".foliora-toolong1", "not of the pattern");
  const int holder = open(held.c_str(), O_RDONLY);
  // The test holds an exclusive flock on this file, so it counts as held by a run and must
  // survive.
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const bool asRoot = runningAsRoot();
  // As root, this file goes to another user and must survive. Otherwise it stays the runner's and
  // is removed like the first one.
  if (asRoot && chown(other.c_str(), kNobody, kNobody) != 0) ADD_FAILURE();

  EXPECT_EQ(writeUserFile((dir_.path() / "book.pdf").string(), kNew), std::nullopt);

  close(holder);
  std::vector<std::string> expected = {".foliora-held00", ".foliora-toolong1", "book.pdf"};
  // Inserted at index 1 to keep the expected names in sorted order: "held00" < "theirs" <
  // "toolong1".
  if (asRoot) expected.insert(expected.begin() + 1, ".foliora-theirs");
  EXPECT_EQ(namesIn(dir_.path()), expected);
}

TEST(Backups, OneThatAnotherUserPlantedIsNeverOffered) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to give a file to another user";
  testsupport::TempDir dir;
  const std::string path = dir.write("target.pdf", kOld);
  ASSERT_EQ(link(path.c_str(), (dir.path() / "other-name.pdf").c_str()), 0);
  struct stat file {};
  ASSERT_EQ(stat(path.c_str(), &file), 0);
  char prefix[64];
  // The backup prefix is built from the target's device and inode numbers in hex, so these files
  // look like backups of this very target.
  std::snprintf(prefix, sizeof prefix, ".foliora-backup-%llx-%llx-",
                static_cast<unsigned long long>(file.st_dev),
                static_cast<unsigned long long>(file.st_ino));
  const std::string planted = dir.write(std::string(prefix) + "planted", "not your content");
  // This file goes to another user, with mode 0600.
  chmod(planted.c_str(), 0600);
  const std::string wide = dir.write(std::string(prefix) + "opened", "open to all");
  // This one stays the runner's, but is readable by all.
  chmod(wide.c_str(), 0644);
  ASSERT_EQ(chown(planted.c_str(), kNobody, kNobody), 0);

  // Preset to a non-empty value, so the check shows the writer set the notice to empty rather than
  // leaving it alone.
  std::string notice = "unset";
  EXPECT_EQ(writeUserFile(path, kNew, &notice), std::nullopt);
  EXPECT_EQ(notice, "");
}

}  // namespace
}  // namespace textfile
