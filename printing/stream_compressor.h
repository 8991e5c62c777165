#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct libdeflate_compressor;

namespace printing {

// Compresses a PDF stream into zlib's format on a second thread while the caller makes the
// next one: a page is laid out on one core while the page before it is compressed on the
// other. One stream is in hand at a time; the thread starts with the first stream and is
// joined when the compressor goes.
//
//   compressor.submit(page);   // returns at once
//   …lay out the next page…
//   const std::string* bytes = compressor.collect();  // waits; null when it failed
class StreamCompressor {
 public:
  StreamCompressor();
  ~StreamCompressor();
  StreamCompressor(const StreamCompressor&) = delete;
  StreamCompressor& operator=(const StreamCompressor&) = delete;

  // Starts compressing data's bytes, which the compressor takes; data is left holding the
  // emptied buffer of an earlier stream, so that the next one is made without allocating.
  // The stream in hand before it must have been collected.
  void submit(std::string& data);

  // Waits for the stream in hand and returns its compressed bytes, valid until the next
  // submit; null when compressing failed.
  const std::string* collect();

  // True while a submitted stream has not been collected.
  bool inHand() const { return inHand_; }

  // Compresses data on the calling thread; false when it failed.
  bool compressNow(const std::string& data, std::string& out);

 private:
  void work();

  libdeflate_compressor* deflater_;   // for submit, used on the worker thread only
  libdeflate_compressor* immediate_;  // for compressNow, on the calling thread
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string input_;
  std::string output_;
  bool waiting_ = false;  // input_ is there to be compressed
  bool ready_ = false;    // output_ holds the result of the last input
  bool failed_ = false;
  bool stopping_ = false;
  bool inHand_ = false;
};

}  // namespace printing
