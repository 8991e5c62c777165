#include "textfile/stop_request.h"

#include <sys/socket.h>

#include <csignal>
#include <type_traits>

namespace textfile {
namespace {

volatile std::sig_atomic_t requestedBy = 0;
volatile std::sig_atomic_t socketToShutDown = -1;

}  // namespace

void requestStop(int signal) noexcept {
  requestedBy = signal;
  // shutdown() is safe in a signal handler.
  if (const int socket = socketToShutDown; socket >= 0) ::shutdown(socket, SHUT_RDWR);
}

void shutDownOnStop(int socket) noexcept { socketToShutDown = socket; }

int stopRequested() noexcept { return requestedBy; }

// The flag is read through the pointer after each poll, a call the compiler cannot see
// through, so dropping the volatile loses no write of the handler.
static_assert(std::is_same_v<std::sig_atomic_t, int>);
int* stopRequestFlag() noexcept { return const_cast<int*>(&requestedBy); }

const char* signalName(int signal) noexcept {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace textfile
