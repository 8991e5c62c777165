#pragma once

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "textfile/user_file_writer.h"
#include "textfile/write_stage.h"

// Writes of a user's file run in a child process, so that a file-size limit, an environment,
// another user or a kill applies to it alone.
namespace textfile {

namespace fs = std::filesystem;

inline constexpr uid_t kNobody = 65534;
inline const std::string kOld = "old content\r\n";
inline const std::string kNew = "the new content, longer than the old\r\n";

inline bool runningAsRoot() { return geteuid() == 0; }

// How a write is run: in a child process, so that a file-size limit, an environment or
// another user applies to it alone.
struct WriteRun {
  std::optional<uid_t> asUser;
  std::optional<rlim_t> fileSizeLimit;
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::string> chunks = {kNew};
  bool commit = true;
  // Runs where no file can be made without a name (no /proc to name one through), as on a
  // file system without O_TMPFILE; needs root.
  bool withoutUnnamedFiles = false;
};

// What a write in a child said: its failure ("" when it succeeded) and its notice.
struct Written {
  std::string failure;
  std::string notice;
};

// Starts a child that sets itself up as run says and then runs write; returns its pid and
// the read end of a pipe the child may report on.
inline pid_t startChild(const WriteRun& run, int& report,
                        const std::function<std::string(int reportFd)>& write) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    if (run.fileSizeLimit) {
      const rlimit limit{*run.fileSizeLimit, *run.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (const auto& [name, value] : run.environment) setenv(name.c_str(), value.c_str(), 1);
    if (run.withoutUnnamedFiles &&
        (unshare(CLONE_NEWNS) != 0 ||
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         mount("none", "/proc", "tmpfs", 0, nullptr) != 0)) {
      _exit(5);
    }
    if (run.asUser &&
        (setgroups(0, nullptr) != 0 || setgid(*run.asUser) != 0 || setuid(*run.asUser) != 0)) {
      _exit(3);
    }
    const std::string said = write(pipeFds[1]);
    if (::write(pipeFds[1], said.data(), said.size()) < 0) _exit(4);
    _exit(0);
  }
  close(pipeFds[1]);
  report = pipeFds[0];
  return child;
}

inline std::string readAll(int fd) {
  std::string text;
  char chunk[512];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, n);
  close(fd);
  return text;
}

// Writes in a child process as run says.
inline Written writeInChild(const std::string& path, const WriteRun& run) {
  int report = -1;
  const pid_t child = startChild(run, report, [&](int) {
    UserFileWriter writer;
    bool ok = writer.open(path);
    for (const std::string& chunk : run.chunks) ok = ok && writer.write(chunk);
    if (ok && run.commit) ok = writer.commit();
    return (ok ? "" : writer.failure()) + '\0' + writer.notice();
  });
  if (child < 0) return {"test: no child", ""};
  const std::string said = readAll(report);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"test: the child did not finish", ""};
  const std::size_t split = said.find('\0');
  return {said.substr(0, split), split == std::string::npos ? "" : said.substr(split + 1)};
}

// The pipe a child stopped at a stage reports on; a stage hook takes no state of its own.
inline int stageReport = -1;
inline std::optional<WriteStage> stageToStopAt;

// Kills a child with SIGKILL as a crash would end it: at stage, or once it has written the
// first chunk when no stage is given.
inline void killWrite(const std::string& path, const WriteRun& run,
                      std::optional<WriteStage> stage = std::nullopt) {
  int report = -1;
  const pid_t child = startChild(run, report, [&](int reportFd) {
    stageReport = reportFd;
    stageToStopAt = stage;
    setWriteStageHook([](WriteStage reached) {
      if (reached != stageToStopAt) return;
      if (::write(stageReport, "w", 1) == 1) pause();
    });
    UserFileWriter writer;
    bool ok = writer.open(path);
    for (const std::string& chunk : run.chunks) {
      ok = ok && writer.write(chunk);
      if (ok && !stage && ::write(reportFd, "w", 1) == 1) pause();
    }
    if (ok) ok = writer.commit();
    return std::string("test: the write did not stop where it was to be killed: ") +
           writer.failure();
  });
  ASSERT_GE(child, 0);
  char first = 0;
  const bool stopped = read(report, &first, 1) == 1 && first == 'w';
  kill(child, SIGKILL);
  const std::string said = readAll(report);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(stopped) << said;
}

struct FileState {
  std::string bytes;
  ino_t inode = 0;
  mode_t mode = 0;
  uid_t owner = 0;
  nlink_t links = 0;
};

inline std::optional<FileState> stateOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return std::nullopt;
  return FileState{testsupport::readBytes(path), st.st_ino, st.st_mode, st.st_uid, st.st_nlink};
}

inline std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace textfile
