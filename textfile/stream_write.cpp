#include "textfile/stream_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textfile/file_calls.h"

namespace textfile {
namespace {

// A write into a FIFO whose reader has gone must fail with EPIPE, not end the program; the
// signal it raises is held back while the write runs and then dropped.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~PipeSignalHeld() {
    if (!wasPending_) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) == -1 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool wasPending_;
};

}  // namespace

OpenedWrite StreamWrite::open(const WritePlace& place) {
  // Without O_NONBLOCK, opening a FIFO that no one reads would wait for a reader forever.
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // Opened through the node found, so that what is written is what was checked.
  FileDescriptor fd(
      place.name.empty() || file_calls::unnamedFilesWork()
          ? ::open(("/proc/self/fd/" + std::to_string(place.node.get())).c_str(), kFlags)
          : ::openat(place.folder.get(), place.name.c_str(), kFlags | O_NOFOLLOW));
  if (!fd) {
    struct stat node {};
    if (errno == ENXIO && ::fstat(place.node.get(), &node) == 0 && S_ISFIFO(node.st_mode)) {
      return "no program is reading from this FIFO (" + std::string(std::strerror(ENXIO)) + ")";
    }
    return std::strerror(errno);
  }
  // A document's bytes would garble a terminal (/dev/tty, or /dev/stdout on one).
  if (::isatty(fd.get())) return "it is a terminal";
  // Once open, writes wait for a slow reader as any write does.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::strerror(errno);
  }
  return std::make_unique<StreamWrite>(std::move(fd));
}

WriteFailure StreamWrite::write(std::string_view bytes) {
  const PipeSignalHeld held;
  if (const int error = file_calls::writeAll(fd_, bytes, -1, nullptr, true)) {
    return std::strerror(error);
  }
  return std::nullopt;
}

WriteFailure StreamWrite::commit() {
  if (const int error = file_calls::syncFile(fd_)) return std::strerror(error);
  return std::nullopt;
}

}  // namespace textfile
