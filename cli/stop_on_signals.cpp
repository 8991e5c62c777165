/*
 * Turns each signal in kSignals into a stop request while the object lives. On destruction it puts
 * back the handlers that were there before, then raises any signal that asked for a stop, so that
 * signal still reaches those handlers.
 */
#include "cli/stop_on_signals.h"

#include "textfile/stop_request.h"

namespace cli {

StopOnSignals::StopOnSignals() {
  struct sigaction stop {};
  stop.sa_handler = [](int signal) { textfile::requestStop(signal); };
  sigemptyset(&stop.sa_mask);
  // No SA_RESTART: the wait the signal interrupts returns, to see the request.
  stop.sa_flags = 0;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (::sigaction(kSignals[i], nullptr, &previous_[i]) != 0) continue;
    // A signal ignored at start stays ignored, and is not put back later.
    if (previous_[i].sa_handler == SIG_IGN) continue;
    installed_[i] = ::sigaction(kSignals[i], &stop, nullptr) == 0;
  }
}

StopOnSignals::~StopOnSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (installed_[i]) ::sigaction(kSignals[i], &previous_[i], nullptr);
  }
  if (const int signal = textfile::stopRequested()) ::raise(signal);
}

}  // namespace cli
