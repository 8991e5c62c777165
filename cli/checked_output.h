#pragma once

#include <array>
#include <streambuf>

namespace cli {

// An output buffer over a file descriptor that remembers why a write failed: a full disk or
// a file-size limit must end foliora-print with its reason, not with a cut-off output and
// success. Once a write has failed, nothing more is written.
class CheckedOutput : public std::streambuf {
 public:
  explicit CheckedOutput(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  ~CheckedOutput() override { sync(); }
  CheckedOutput(const CheckedOutput&) = delete;
  CheckedOutput& operator=(const CheckedOutput&) = delete;

  // Writes what is buffered and closes the descriptor, where the last failure can show.
  // Returns 0 or the errno of the first failure.
  int close();

  // Returns the errno of the first failed write, or 0.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool flushBuffer();

  int fd_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_;
};

}  // namespace cli
