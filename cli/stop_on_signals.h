#pragma once

#include <signal.h>

#include <iterator>

namespace cli {

// For as long as it lives, SIGTERM, SIGINT and SIGHUP ask the run to stop
// (textfile::stopRequested) instead of ending it at once, so that whatever it writes is
// abandoned whole: a print job cancelled, a file left as it was. A wait such a signal cuts
// short is not started again. A signal the caller ignored (nohup, say) stays ignored.
class StopOnSignals {
 public:
  StopOnSignals();
  // Puts the earlier handling back and, when a signal asked to stop, ends the program the
  // way that signal would have.
  ~StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction previous_[std::size(kSignals)] = {};
  bool installed_[std::size(kSignals)] = {};
};

}  // namespace cli
