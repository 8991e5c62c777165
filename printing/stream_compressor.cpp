#include "printing/stream_compressor.h"

#include <libdeflate.h>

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
  {
    const std::lock_guard lock(mutex_);
    input_.swap(data);
    waiting_ = true;
    ready_ = false;
  }
  inHand_ = true;
  changed_.notify_all();
  data.clear();
}

const std::string* StreamCompressor::collect() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ready_; });
  inHand_ = false;
  return failed_ ? nullptr : &output_;
}

bool StreamCompressor::compressNow(const std::string& data, std::string& out) {
  return compressWith(immediate_, data, out);
}

void StreamCompressor::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return waiting_ || stopping_; });
    if (stopping_) return;
    // The caller touches neither buffer until the result is ready.
    lock.unlock();
    std::string result;
    result.swap(output_);
    const bool ok = compressWith(deflater_, input_, result);
    lock.lock();
    output_.swap(result);
    failed_ = !ok;
    waiting_ = false;
    ready_ = true;
    changed_.notify_all();
  }
}

}  // namespace printing
