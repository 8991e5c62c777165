#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// A Unix socket listened on where a print scheduler would be, for a test that stands in for
// one; closed and removed when it goes. Listened on and never read, it is a scheduler that
// takes a connection and never answers.
class SchedulerSocket {
 public:
  explicit SchedulerSocket(const std::string& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    listening_ = fd_ >= 0 &&
                 ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 8) == 0;
  }
  ~SchedulerSocket() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  SchedulerSocket(const SchedulerSocket&) = delete;
  SchedulerSocket& operator=(const SchedulerSocket&) = delete;

  bool listening() const { return listening_; }
  int fd() const { return fd_; }
  // Waits until a client has connected (a connection waits to be accepted).
  bool connected(int milliseconds = 60000) const {
    pollfd waiting{fd_, POLLIN, 0};
    return ::poll(&waiting, 1, milliseconds) == 1;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool listening_ = false;
};

}  // namespace testsupport
