/*
 * Implements a buffer that drains itself with write(2) from both overflow and sync, and keeps the
 * first errno. close drains once more before closing the descriptor.
 */
#include "cli/checked_output.h"

#include <unistd.h>

#include <cerrno>

#include "textfile/stop_request.h"

namespace cli {

bool CheckedOutput::flushBuffer() {
  const char* next = pbase();
  while (error_ == 0 && next < pptr()) {
    const std::size_t want = static_cast<std::size_t>(pptr() - next);
    const ssize_t n = ::write(fd_, next, want);
    // A reader that stopped reading holds the write until a signal asks the run to stop.
    if (n < 0 && errno == EINTR && !textfile::stopRequested()) continue;
    // A write of zero bytes counts as EIO, so the loop cannot spin on a descriptor that accepts
    // nothing.
    if (n <= 0) error_ = n < 0 ? errno : EIO;
    if (n > 0) next += n;
    // A partial write after a stop request ends the flush with EINTR instead of waiting to write
    // the rest.
    if (n > 0 && static_cast<std::size_t>(n) < want && textfile::stopRequested()) error_ = EINTR;
  }
  // The buffer is emptied even after a failure, and since the loop writes nothing once error_ is
  // set, later output is dropped.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
  if (!flushBuffer()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int CheckedOutput::sync() { return flushBuffer() ? 0 : -1; }

int CheckedOutput::close() {
  flushBuffer();
  if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
  fd_ = -1;
  return error_;
}

}  // namespace cli
