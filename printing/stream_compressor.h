#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "printing/worker_thread.h"

struct libdeflate_compressor;

namespace printing {

// Compresses PDF streams into zlib's format on the document's worker thread while the
// caller makes the next ones: pages are laid out on one core while the pages before them are
// compressed on the other. Streams come back in the order they went in, and go to the thread
// a batch at a time. Whatever fails, a stream comes back failed: nothing ends the process.
//
//   compressor.submit(page);   // returns at once
//   …lay out the next page…
//   while (compressor.oldestReady()) write(*compressor.collect());
class StreamCompressor {
 public:
  // How many streams go to the thread at once.
  static constexpr std::size_t kBatch = 8;
  // How many streams may be in hand before the caller should collect the oldest: enough for
  // a batch being compressed, one waiting and one being filled.
  static constexpr std::size_t kMostInHand = 3 * kBatch;

  explicit StreamCompressor(WorkerThread& worker);
  // Withdraws the batches still in hand from the thread.
  ~StreamCompressor();
  StreamCompressor(const StreamCompressor&) = delete;
  StreamCompressor& operator=(const StreamCompressor&) = delete;

  // Takes data's bytes to be compressed; data is left holding the emptied buffer of an
  // earlier stream, so that the next one is made without allocating.
  void submit(std::string& data);

  // How many submitted streams have not been collected.
  std::size_t inHand() const { return inHand_; }

  // True when the oldest stream in hand is compressed, so that collect returns at once.
  bool oldestReady();

  // Returns the oldest stream in hand compressed, valid until the next collect; null when
  // compressing failed. A stream must be in hand. A batch the thread has not begun is
  // compressed here rather than waited for.
  const std::string* collect();

  // Compresses data on the calling thread; false when it failed.
  bool compressNow(const std::string& data, std::string& out);

 private:
  struct Batch {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<char> failed;
    WorkerThread::Ticket ticket = 0;
    bool handedOver = false;  // to the thread
    bool done = false;        // as the caller knows it
  };

  static void prepare(Batch& batch);     // sizes what the compressing fills in
  void compressBatch(Batch& batch);       // throws nothing, on either thread
  bool compressWithFree(const std::string& data, std::string& out);

  WorkerThread& worker_;
  // The thread and the caller may each compress at once, each with a compressor not in use.
  std::array<libdeflate_compressor*, 2> deflaters_{};
  std::array<std::atomic<bool>, 2> inUse_{};
  // Oldest first; only the last may be filling still. A deque keeps each batch in place
  // while the thread works on it and others come and go.
  std::deque<Batch> batches_;
  std::size_t collectedOfOldest_ = 0;
  std::size_t inHand_ = 0;
  std::vector<std::string> spare_;  // emptied buffers to hand back
  std::string collected_;
};

}  // namespace printing
