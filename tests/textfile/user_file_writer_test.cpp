#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "textfile/user_file_writer.h"

namespace textfile {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const std::string kOld = "old content\r\n";
const std::string kNew = "the new content, longer than the old\r\n";

bool runningAsRoot() { return geteuid() == 0; }

// How a write is run: in a child process, so that a file-size limit or another user applies
// to it alone.
struct WriteRun {
  std::optional<uid_t> asUser;
  std::optional<rlim_t> fileSizeLimit;
  std::size_t oldBytesKeptInMemory = UserFileWriter::kOldBytesKeptInMemory;
  std::vector<std::string> chunks = {kNew};
  bool commit = true;
};

// Writes in a child process as run says; returns the failure ("" when it succeeded).
std::string writeInChild(const std::string& path, const WriteRun& run) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "test: no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    if (run.fileSizeLimit) {
      const rlimit limit{*run.fileSizeLimit, *run.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (run.asUser && (setgid(*run.asUser) != 0 || setuid(*run.asUser) != 0)) _exit(3);
    std::string failure;
    {
      UserFileWriter writer(run.oldBytesKeptInMemory);
      bool ok = writer.open(path);
      for (const std::string& chunk : run.chunks) ok = ok && writer.write(chunk);
      if (ok && run.commit) ok = writer.commit();
      failure = ok ? "" : writer.failure();
    }
    if (write(pipeFds[1], failure.data(), failure.size()) < 0) _exit(4);
    _exit(0);
  }
  close(pipeFds[1]);
  std::string failure;
  char chunk[512];
  for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) failure.append(chunk, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "test: the child did not finish";
  return failure;
}

struct FileState {
  std::string bytes;
  ino_t inode = 0;
  mode_t mode = 0;
  uid_t owner = 0;
  nlink_t links = 0;
};

std::optional<FileState> stateOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return std::nullopt;
  return FileState{testsupport::readBytes(path), st.st_ino, st.st_mode, st.st_uid, st.st_nlink};
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What a row expects of the target once the write is done.
enum class Outcome { Replaced, WrittenInPlace, Refused, Untouched };

struct TargetCase {
  const char* name;
  bool needsRoot;  // to hand a file to another user, or to write as one
  // Prepares the target in the folder and says how to write it.
  std::function<std::string(const fs::path&, WriteRun&)> prepare;
  Outcome outcome;
  const char* reason = "";  // the failure's reason, for a refusal
};

void PrintTo(const TargetCase& row, std::ostream* out) { *out << row.name; }

class UserFileTargets : public testing::TestWithParam<TargetCase> {
 protected:
  testsupport::TempDir dir_;
};

TEST_P(UserFileTargets, AreWrittenByTheirRule) {
  if (GetParam().needsRoot && !runningAsRoot()) GTEST_SKIP() << "needs root";
  WriteRun run;
  const std::string path = GetParam().prepare(dir_.path(), run);
  const auto before = stateOf(path);
  ASSERT_TRUE(before);
  const auto namesBefore = namesIn(fs::path(path).parent_path());

  const std::string failure = writeInChild(path, run);

  const auto after = stateOf(path);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->mode, before->mode);
  EXPECT_EQ(after->owner, before->owner);
  EXPECT_EQ(namesIn(fs::path(path).parent_path()), namesBefore) << "no file left behind";
  const Outcome outcome = GetParam().outcome;
  const bool written = outcome == Outcome::Replaced || outcome == Outcome::WrittenInPlace;
  EXPECT_EQ(failure, outcome == Outcome::Refused
                         ? "Cannot write \"" + path + "\": " + GetParam().reason
                         : std::string());
  EXPECT_EQ(after->bytes, written ? kNew : kOld);
  EXPECT_EQ(after->inode != before->inode, outcome == Outcome::Replaced) << "a new file";
  EXPECT_EQ(after->links, before->links);
}

std::string oldFile(const fs::path& folder, mode_t mode = 0644) {
  const std::string path = (folder / "target.txt").string();
  std::ofstream(path, std::ios::binary) << kOld;
  chmod(path.c_str(), mode);
  return path;
}

// Gives the file a second name beside it, as a hard link.
std::string linkedOldFile(const fs::path& folder) {
  const std::string path = oldFile(folder);
  EXPECT_EQ(link(path.c_str(), (folder / "other-name.txt").c_str()), 0) << std::strerror(errno);
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, UserFileTargets,
    testing::Values(
        TargetCase{"own_file_replaced_keeping_its_mode", false,
                   [](const fs::path& folder, WriteRun&) { return oldFile(folder, 0640); },
                   Outcome::Replaced},
        TargetCase{"hard_linked_file_written_in_place_for_both_names", false,
                   [](const fs::path& folder, WriteRun&) {
                     return linkedOldFile(folder);
                   },
                   Outcome::WrittenInPlace},
        TargetCase{"file_of_another_owner_written_in_place", true,
                   [](const fs::path& folder, WriteRun&) {
                     const std::string path = oldFile(folder);
                     if (chown(path.c_str(), kNobody, kNobody) != 0) ADD_FAILURE();
                     return path;
                   },
                   Outcome::WrittenInPlace},
        TargetCase{"own_file_in_a_folder_that_refuses_new_files_written_in_place", false,
                   [](const fs::path& folder, WriteRun& run) {
                     const fs::path locked = folder / "locked";
                     fs::create_directory(locked);
                     const std::string path = oldFile(locked);
                     // The superuser may add files anywhere: the write runs as another user.
                     if (runningAsRoot()) {
                       chmod(folder.c_str(), 0755);
                       if (chown(path.c_str(), kNobody, kNobody) != 0) ADD_FAILURE();
                       run.asUser = kNobody;
                     }
                     chmod(locked.c_str(), 0555);
                     return path;
                   },
                   Outcome::WrittenInPlace},
        TargetCase{"read_only_file_refused", false,
                   [](const fs::path& folder, WriteRun&) { return oldFile(folder, 0444); },
                   Outcome::Refused, "the file is read-only"},
        TargetCase{"read_only_file_of_another_owner_refused_even_to_root", true,
                   [](const fs::path& folder, WriteRun&) {
                     const std::string path = oldFile(folder, 0444);
                     if (chown(path.c_str(), kNobody, kNobody) != 0) ADD_FAILURE();
                     return path;
                   },
                   Outcome::Refused, "the file is read-only"},
        TargetCase{"file_the_writer_may_not_write_refused", true,
                   [](const fs::path& folder, WriteRun& run) {
                     chmod(folder.c_str(), 0755);
                     run.asUser = kNobody;
                     return oldFile(folder, 0644);
                   },
                   Outcome::Refused, "Permission denied"},
        TargetCase{"file_too_large_for_the_size_limit_left_whole", false,
                   [](const fs::path& folder, WriteRun& run) {
                     run.fileSizeLimit = kNew.size() - 1;
                     return oldFile(folder);
                   },
                   Outcome::Refused, "File too large"},
        TargetCase{"linked_file_too_large_refused_by_reserving_its_length_first", false,
                   [](const fs::path& folder, WriteRun& run) {
                     run.fileSizeLimit = kNew.size() - 1;
                     return linkedOldFile(folder);
                   },
                   Outcome::Refused, "File too large"},
        TargetCase{"linked_file_too_large_gets_its_old_bytes_back_from_a_copy", false,
                   [](const fs::path& folder, WriteRun& run) {
                     run.chunks = {kNew, kNew, kNew};
                     run.fileSizeLimit = 2 * kNew.size() + 1;
                     run.oldBytesKeptInMemory = 0;
                     return linkedOldFile(folder);
                   },
                   Outcome::Refused, "File too large"},
        TargetCase{"linked_file_failing_in_a_later_chunk_gets_its_old_bytes_back_from_memory",
                   false,
                   [](const fs::path& folder, WriteRun& run) {
                     run.chunks = {kNew, kNew, kNew};
                     run.fileSizeLimit = 2 * kNew.size() + 1;
                     return linkedOldFile(folder);
                   },
                   Outcome::Refused, "File too large"},
        TargetCase{"linked_file_longer_than_the_size_limit_gets_back_what_was_overwritten", false,
                   [](const fs::path& folder, WriteRun& run) {
                     run.chunks = {"ab", kNew};
                     run.fileSizeLimit = kOld.size() - 2;
                     return linkedOldFile(folder);
                   },
                   Outcome::Refused, "File too large"},
        TargetCase{"abandoned_own_file_left_whole", false,
                   [](const fs::path& folder, WriteRun& run) {
                     run.commit = false;
                     return oldFile(folder);
                   },
                   Outcome::Untouched},
        TargetCase{"abandoned_linked_file_gets_its_old_bytes_back", false,
                   [](const fs::path& folder, WriteRun& run) {
                     run.commit = false;
                     return linkedOldFile(folder);
                   },
                   Outcome::Untouched}),
    [](const auto& info) { return std::string(info.param.name); });

class UserFileWriting : public testing::Test {
 protected:
  testsupport::TempDir dir_;
};

TEST_F(UserFileWriting, NewFileGetsTheUsualModeAndNothingElseIsLeft) {
  const std::string path = (dir_.path() / "new.pdf").string();
  const mode_t mask = umask(022);
  EXPECT_EQ(writeUserFile(path, kNew), std::nullopt);
  umask(mask);
  const auto after = stateOf(path);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->bytes, kNew);
  EXPECT_EQ(after->mode & 0777, 0644u);
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"new.pdf"});
}

TEST_F(UserFileWriting, StreamedChunksShorterThanTheOldFileCutItInPlace) {
  const std::string path = linkedOldFile(dir_.path());
  WriteRun run;
  run.chunks = {"a", "", "bc"};
  EXPECT_EQ(writeInChild(path, run), "");
  EXPECT_EQ(testsupport::readBytes(dir_.path() / "other-name.txt"), "abc");
}

TEST_F(UserFileWriting, LinkIsFollowedAndStaysALink) {
  const std::string file = oldFile(dir_.path());
  const fs::path link = dir_.path() / "link.txt";
  fs::create_symlink(file, link);
  EXPECT_EQ(writeUserFile(link.string(), kNew), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testsupport::readBytes(file), kNew);
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"link.txt", "target.txt"}));
}

TEST_F(UserFileWriting, FolderAndMissingPlacesAreRefused) {
  const std::string folder = dir_.path().string();
  EXPECT_EQ(writeUserFile(folder, kNew), "Cannot write \"" + folder + "\": Is a directory");
  const std::string nowhere = (dir_.path() / "no-folder" / "x.pdf").string();
  EXPECT_EQ(writeUserFile(nowhere, kNew),
            "Cannot write \"" + nowhere + "\": No such file or directory");
  const fs::path dangling = dir_.path() / "dangling";
  fs::create_symlink(dir_.path() / "missing", dangling);
  EXPECT_EQ(writeUserFile(dangling.string(), kNew),
            "Cannot write \"" + dangling.string() + "\": it is a link to a missing file");
}

// A FIFO stands in for every device node: written into, never replaced.
TEST_F(UserFileWriting, FifoWithAReaderIsWrittenIntoAndStaysAFifo) {
  const std::string fifo = (dir_.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  WriteRun run;
  run.chunks = {"first ", "second"};
  EXPECT_EQ(writeInChild(fifo, run), "");
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 12);
  EXPECT_STREQ(got, "first second");
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"fifo"});
}

TEST_F(UserFileWriting, FifoWithoutAReaderIsRefusedAtOnce) {
  const std::string fifo = (dir_.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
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
  ASSERT_TRUE(writer.open(fifo));
  close(reader);
  EXPECT_FALSE(writer.write(kNew));
  EXPECT_EQ(writer.failure(), "Cannot write \"" + fifo + "\": Broken pipe");
}

}  // namespace
}  // namespace textfile
