#include "cli/standard_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "textfile/stop_request.h"

namespace cli {
namespace {

// Makes a file without a name in folder, or with a name removed at once where the file
// system cannot; returns the descriptor or -1.
int unnamedFileIn(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string pattern = folder + "/foliora-input-XXXXXX";
  const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(pattern.c_str());
  return named;
}

}  // namespace

ClosedStreams openClosedStandardStreams() {
  bool closed[3] = {};
  for (int fd = 0; fd < 3; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    closed[fd] = true;
    // The lowest free number is fd itself: the ones below it are open by now.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
  return {closed[0], closed[1]};
}

SpooledInput::~SpooledInput() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> SpooledInput::spool(int fd, std::uint64_t limit) {
  const char* chosen = std::getenv("TMPDIR");
  fd_ = chosen && chosen[0] == '/' ? unnamedFileIn(chosen) : -1;
  if (fd_ < 0) fd_ = unnamedFileIn("/tmp");
  if (fd_ < 0) {
    return std::string("no temporary file can be made for it: ") + std::strerror(errno);
  }
  char chunk[1 << 16];
  std::uint64_t total = 0;
  for (;;) {
    // A stop asked for just before a read would not cut the read short.
    if (const int signal = textfile::stopRequested()) {
      return std::string("stopped by ") + textfile::signalName(signal);
    }
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) return std::nullopt;
    total += static_cast<std::uint64_t>(n);
    if (total > limit) {
      return "it is too large (more than the limit of " + std::to_string(limit) + " bytes)";
    }
    for (std::size_t done = 0; done < static_cast<std::size_t>(n);) {
      const ssize_t put = ::write(fd_, chunk + done, static_cast<std::size_t>(n) - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        return std::string("it cannot be kept aside: ") + std::strerror(put < 0 ? errno : EIO);
      }
      done += static_cast<std::size_t>(put);
    }
  }
}

std::string SpooledInput::path() const { return "/proc/self/fd/" + std::to_string(fd_); }

}  // namespace cli
