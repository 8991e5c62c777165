/*
 * Gathers streams into batches of kBatch, hands each full batch to the worker thread, and gives
 * the results back oldest first. submit swaps the caller's bytes into the last batch and hands
 * back an emptied buffer from spare_; oldestReady polls the front batch's ticket; collect waits
 * for the front batch, or compresses it here, then returns its outputs one at a time and puts the
 * inputs back into spare_. Each compression claims one of two libdeflate compressors through its
 * inUse_ flag.
 */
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
  // Sized to libdeflate's bound so the output has room; a result of 0 means it did not fit and
  // counts as failure.
  out.resize(libdeflate_zlib_compress_bound(deflater, data.size()));
  const std::size_t size =
      libdeflate_zlib_compress(deflater, data.data(), data.size(), out.data(), out.size());
  out.resize(size);
  return size != 0;
}

}  // namespace

StreamCompressor::StreamCompressor(WorkerThread& worker) : worker_(worker) {
  for (auto& deflater : deflaters_) deflater = libdeflate_alloc_compressor(kLevel);
}

StreamCompressor::~StreamCompressor() {
  for (const Batch& batch : batches_) {
    if (batch.handedOver && !batch.done) worker_.withdraw(batch.ticket);
  }
  for (auto* deflater : deflaters_) libdeflate_free_compressor(deflater);
}

bool StreamCompressor::compressWithFree(const std::string& data, std::string& out) {
  for (std::size_t i = 0; i < deflaters_.size(); ++i) {
    // exchange claims the compressor for this thread until the store below frees it.
    if (!inUse_[i].exchange(true, std::memory_order_acquire)) {
      bool ok = false;
      try {
        ok = compressWith(deflaters_[i], data, out);
      } catch (const std::bad_alloc&) {
        // Out of memory for the compressed stream: the document fails with a reason.
        out.clear();
        out.shrink_to_fit();
      }
      inUse_[i].store(false, std::memory_order_release);
      return ok;
    }
  }
  return false;  // not reached: no more than two threads compress at once
}

void StreamCompressor::prepare(Batch& batch) {
  batch.outputs.resize(batch.inputs.size());
  // Each stream counts as failed until compressBatch sets its flag.
  batch.failed.assign(batch.inputs.size(), 1);
}

void StreamCompressor::compressBatch(Batch& batch) {
  for (std::size_t i = 0; i < batch.inputs.size(); ++i) {
    batch.failed[i] = !compressWithFree(batch.inputs[i], batch.outputs[i]);
  }
}

void StreamCompressor::submit(std::string& data) {
  std::string emptied;
  if (!spare_.empty()) {
    emptied.swap(spare_.back());
    spare_.pop_back();
  }
  // A new batch starts when there is none, or when the last one has gone to the thread or was
  // compressed in collect.
  if (batches_.empty() || batches_.back().handedOver || batches_.back().done) {
    batches_.emplace_back().inputs.reserve(kBatch);
  }
  Batch& filling = batches_.back();
  // Swapping moves the bytes without copying; data then takes the spare buffer, cleared but
  // keeping its capacity.
  filling.inputs.emplace_back().swap(data);
  ++inHand_;
  data.swap(emptied);
  data.clear();
  if (filling.inputs.size() == kBatch) {
    prepare(filling);
    // The pointer stays valid because a deque's emplace_back and pop_front move no other batch.
    filling.ticket = worker_.handOver([this, batch = &filling] { compressBatch(*batch); });
    filling.handedOver = true;
  }
}

bool StreamCompressor::oldestReady() {
  // With nothing in hand batches_ may be empty, so front() must not be read.
  if (inHand_ == 0) return false;
  Batch& oldest = batches_.front();
  if (!oldest.done && oldest.handedOver) oldest.done = worker_.done(oldest.ticket);
  return oldest.done;
}

const std::string* StreamCompressor::collect() {
  Batch& oldest = batches_.front();
  if (!oldest.done) {
    if (oldest.handedOver) {
      worker_.finish(oldest.ticket);
    } else {
      // Still filling: the document ends, or the caller would wait for it anyway.
      prepare(oldest);
      compressBatch(oldest);
    }
    oldest.done = true;
  }
  // collectedOfOldest_ is the next stream of the front batch: after three collects it is 3, and at
  // kBatch the batch is dropped.
  const bool failed = oldest.failed[collectedOfOldest_] != 0;
  collected_.swap(oldest.outputs[collectedOfOldest_]);
  std::string& input = oldest.inputs[collectedOfOldest_];
  input.clear();
  spare_.push_back(std::move(input));
  --inHand_;
  if (++collectedOfOldest_ == oldest.inputs.size()) {
    batches_.pop_front();
    collectedOfOldest_ = 0;
  }
  return failed ? nullptr : &collected_;
}

bool StreamCompressor::compressNow(const std::string& data, std::string& out) {
  return compressWithFree(data, out);
}

}  // namespace printing
