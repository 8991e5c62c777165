#include "printing/sheet_side_decoder.h"

#include <pthread.h>
#include <sched.h>

#include <system_error>

namespace printing {
namespace {

// Rows longer than this the thread leaves to the caller, so that it never holds a side for
// long: run only when a core is idle, it may wait a while for one.
constexpr std::size_t kLongestRowAhead = 4096;

}  // namespace

SheetSideDecoder::~SheetSideDecoder() {
  if (!worker_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  offered_.notify_all();
  worker_.join();
}

bool SheetSideDecoder::hasRoom(std::size_t number) const {
  return placeOf(number).state.load(std::memory_order_acquire) == State::Free;
}

void SheetSideDecoder::offer(std::size_t number, SheetSide side) {
  if (!started_) {
    started_ = true;
    try {
      worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
      // No thread to be had: the caller reads every side itself.
    }
  }
  Place& place = placeOf(number);
  place.number.store(number, std::memory_order_relaxed);
  place.side = std::move(side);
  place.state.store(State::Offered, std::memory_order_release);
  // The thread may be between two sides and holding the lock, run on an idle core only:
  // rather than wait for it, this offer is left for it to find when it looks again.
  if (mutex_.try_lock()) {
    ++offers_;
    mutex_.unlock();
    offered_.notify_one();
  }
}

std::pair<const SheetSide&, const ReadRows&> SheetSideDecoder::take(std::size_t number) {
  Place& place = placeOf(number);
  State state = State::Offered;
  if (place.state.compare_exchange_strong(state, State::Taken, std::memory_order_acquire)) {
    readRows(place.side, own_);  // the thread had not begun it
    return {place.side, own_};
  }
  if (state == State::Read) {
    place.state.store(State::Taken, std::memory_order_relaxed);
    return {place.side, place.rows};
  }
  // The thread is reading it still; its side is only read there, so both may read it.
  readRows(place.side, own_);
  return {place.side, own_};
}

void SheetSideDecoder::release(std::size_t number) {
  Place& place = placeOf(number);
  State state = State::Taken;
  // On failure the thread's last word on the place is acquired, as the place is used again.
  if (place.state.compare_exchange_strong(state, State::Free, std::memory_order_release,
                                          std::memory_order_acquire)) {
    return;
  }
  if (state == State::Reading &&
      place.state.compare_exchange_strong(state, State::Abandoned, std::memory_order_acq_rel)) {
    return;  // freed by the thread
  }
  place.state.store(State::Free, std::memory_order_release);  // read meanwhile
}

void SheetSideDecoder::work() {
  // Only a core nothing else wants: the caller and the compressing thread come first.
  const sched_param idle{};
  if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle) != 0) return;
  std::size_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      offered_.wait(lock, [&] { return stopping_.load() || offers_ != seen; });
      if (stopping_.load()) return;
      seen = offers_;
    }
    // Every side offered and not yet taken, the furthest ahead first: the caller reaches
    // the nearest ones soon, and would find them half read.
    for (;;) {
      Place* furthest = nullptr;
      for (Place& place : places_) {
        if (place.state.load(std::memory_order_acquire) == State::Offered &&
            (!furthest || place.number.load(std::memory_order_relaxed) >
                              furthest->number.load(std::memory_order_relaxed))) {
          furthest = &place;
        }
      }
      if (!furthest) break;
      State state = State::Offered;
      if (!furthest->state.compare_exchange_strong(state, State::Reading,
                                                   std::memory_order_acquire)) {
        continue;  // taken by the caller meanwhile
      }
      // Row by row, so that a decoder that goes waits for no more than one short row.
      try {
        for (const int column : {0, 1}) {
          for (int row = 0; row < booklet::kRowsPerPage; ++row) {
            if (stopping_.load(std::memory_order_relaxed)) return;
            readRow(furthest->side, column, row, furthest->rows, kLongestRowAhead);
          }
        }
      } catch (...) {
        // Out of memory: reading ahead ends, and the side stays as if still being read,
        // which the caller reads itself and never offers again.
        return;
      }
      state = State::Reading;
      if (!furthest->state.compare_exchange_strong(state, State::Read, std::memory_order_acq_rel)) {
        furthest->state.store(State::Free, std::memory_order_release);  // abandoned
      }
    }
  }
}

}  // namespace printing
