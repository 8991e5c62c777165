#include "printing/stream_compressor.h"

#include <libdeflate.h>

#include <new>

namespace printing {
namespace {

// Page text compresses well at the fastest level; higher levels cost far more time than they
// save in size on pages of a few kilobytes.
constexpr int kLevel = 1;

bool compressWith(libdeflate_compressor* deflater, const std::string& data, std::string& out) {
  if (!deflater) return false;
  out.resize(libdeflate_zlib_compress_bound(deflater, data.size()));
  const std::size_t size =
      libdeflate_zlib_compress(deflater, data.data(), data.size(), out.data(), out.size());
  out.resize(size);
  return size != 0;
}

}  // namespace

StreamCompressor::StreamCompressor()
    : deflater_(libdeflate_alloc_compressor(kLevel)),
      immediate_(libdeflate_alloc_compressor(kLevel)) {}

StreamCompressor::~StreamCompressor() {
  if (worker_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  libdeflate_free_compressor(deflater_);
  libdeflate_free_compressor(immediate_);
}

void StreamCompressor::submit(std::string& data) {
  if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
  std::string emptied;
  if (!spare_.empty()) {
    emptied.swap(spare_.back());
    spare_.pop_back();
  }
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    jobs_.emplace_back().input.swap(data);
    wake = waiting_++ == 0;
  }
  ++inHand_;
  // A worker with streams still to do is not asleep.
  if (wake) changed_.notify_all();
  data.swap(emptied);
  data.clear();
}

bool StreamCompressor::oldestReady() {
  if (inHand_ == 0) return false;
  const std::lock_guard lock(mutex_);
  return jobs_.front().done;
}

const std::string* StreamCompressor::collect() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.front().done; });
  Job& job = jobs_.front();
  const bool failed = job.failed;
  collected_.swap(job.output);
  job.input.clear();
  spare_.push_back(std::move(job.input));
  jobs_.pop_front();
  --inHand_;
  return failed ? nullptr : &collected_;
}

bool StreamCompressor::compressNow(const std::string& data, std::string& out) {
  return compressWith(immediate_, data, out);
}

void StreamCompressor::work() {
  std::unique_lock lock(mutex_);
  std::string result;
  for (;;) {
    changed_.wait(lock, [this] { return waiting_ > 0 || stopping_; });
    if (stopping_) return;
    Job& job = jobs_[jobs_.size() - waiting_];
    lock.unlock();
    bool ok = false;
    try {
      ok = compressWith(deflater_, job.input, result);
    } catch (const std::bad_alloc&) {
      // Out of memory for the compressed stream: the document fails with a reason, as it
      // would on the calling thread, rather than ending the program.
      result.clear();
      result.shrink_to_fit();
    }
    lock.lock();
    job.output.swap(result);
    job.failed = !ok;
    job.done = true;
    --waiting_;
    changed_.notify_all();
  }
}

}  // namespace printing
