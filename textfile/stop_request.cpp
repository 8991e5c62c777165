#include "textfile/stop_request.h"

#include <csignal>

namespace textfile {
namespace {

volatile std::sig_atomic_t requestedBy = 0;

}  // namespace

void requestStop(int signal) noexcept { requestedBy = signal; }

int stopRequested() noexcept { return requestedBy; }

}  // namespace textfile
