#pragma once

namespace textfile {

// A request to stop, set from a signal handler and read by every routine that waits on the
// world outside (a FIFO's reader, a print scheduler, standard input): a wait that the signal
// interrupts gives up instead of starting again.

// Records that the run is to stop because of signal; safe to call from a signal handler.
void requestStop(int signal) noexcept;

// Returns the signal that asked the run to stop, or 0.
int stopRequested() noexcept;

}  // namespace textfile
