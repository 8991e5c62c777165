#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct libdeflate_compressor;

namespace printing {

// Compresses PDF streams into zlib's format on a second thread while the caller makes the
// next ones: pages are laid out on one core while the pages before them are compressed on
// the other. Streams come back in the order they went in. A few are in hand at a time, so
// that neither side waits on the other page by page; the thread starts with the first
// stream and is joined when the compressor goes.
//
//   compressor.submit(page);   // returns at once
//   …lay out the next page…
//   while (compressor.oldestReady()) write(*compressor.collect());
class StreamCompressor {
 public:
  StreamCompressor();
  ~StreamCompressor();
  StreamCompressor(const StreamCompressor&) = delete;
  StreamCompressor& operator=(const StreamCompressor&) = delete;

  // Starts compressing data's bytes, which the compressor takes; data is left holding the
  // emptied buffer of an earlier stream, so that the next one is made without allocating.
  void submit(std::string& data);

  // How many submitted streams have not been collected.
  std::size_t inHand() const { return inHand_; }

  // True when the oldest stream in hand is compressed, so that collect returns at once.
  bool oldestReady();

  // Waits for the oldest stream in hand and returns its compressed bytes, valid until the
  // next collect; null when compressing failed. A stream must be in hand.
  const std::string* collect();

  // Compresses data on the calling thread; false when it failed.
  bool compressNow(const std::string& data, std::string& out);

 private:
  struct Job {
    std::string input;
    std::string output;
    bool done = false;
    bool failed = false;
  };

  void work();

  libdeflate_compressor* deflater_;   // for submit, used on the worker thread only
  libdeflate_compressor* immediate_;  // for compressNow, on the calling thread
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // In the order submitted. The worker compresses the last `waiting_` of them, each without
  // the lock, and the caller touches none of them until it is done; a deque keeps each in
  // place while others come and go.
  std::deque<Job> jobs_;
  std::size_t waiting_ = 0;
  bool stopping_ = false;
  std::size_t inHand_ = 0;          // jobs_.size(), as the caller knows it
  std::vector<std::string> spare_;  // emptied buffers to hand back
  std::string collected_;
};

}  // namespace printing
