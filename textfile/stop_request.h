#pragma once

namespace textfile {

// A request to stop, set from a signal handler and read by every routine that waits on the
// world outside (a FIFO's reader, a print scheduler, standard input): a wait that the signal
// interrupts gives up instead of starting again.

// Records that the run is to stop because of signal; safe to call from a signal handler.
void requestStop(int signal) noexcept;

// Returns the signal that asked the run to stop, or 0.
int stopRequested() noexcept;

// The same request as a flag a library polls while it waits (nonzero once a signal asked
// to stop), for waits that take a cancel flag rather than a callback.
int* stopRequestFlag() noexcept;

// Names the socket a wait is on now, or -1 for none: a stop asked meanwhile shuts it down,
// so that a library that waits on it again after an interruption wakes at once.
void shutDownOnStop(int socket) noexcept;

// Names a signal as a person reads it ("SIGTERM").
const char* signalName(int signal) noexcept;

}  // namespace textfile
