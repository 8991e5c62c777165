#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>

#include "printing/sheet_printing.h"

namespace printing {

// Reads the rows of the sheet sides to come on a thread that runs only when a core would
// otherwise be idle, while the caller prints the side before them: in a book of another
// script than English, decoding the rows costs a good part of laying them out, and the
// thread that compresses pages leaves a core idle part of the time. The caller never waits
// for the thread: a side it has not read yet, the caller reads itself. The thread starts
// with the first side offered and is joined when the decoder goes.
//
//   if (decoder.hasRoom(next)) decoder.offer(next, side);   // a few sides ahead
//   auto [side, rows] = decoder.take(number);               // print them
//   decoder.release(number);
class SheetSideDecoder {
 public:
  // How many sides may be offered and not yet released.
  static constexpr std::size_t kPlaces = 8;

  SheetSideDecoder() = default;
  ~SheetSideDecoder();
  SheetSideDecoder(const SheetSideDecoder&) = delete;
  SheetSideDecoder& operator=(const SheetSideDecoder&) = delete;

  // True when side `number` can be offered: the place it takes is free. Sides are offered in
  // order, each once.
  bool hasRoom(std::size_t number) const;

  // Hands side `number` over to be read ahead; there must be room for it.
  void offer(std::size_t number, SheetSide side);

  // The side offered as `number` and its rows, read by the thread if it got there first and
  // here otherwise; valid until it is released.
  std::pair<const SheetSide&, const ReadRows&> take(std::size_t number);

  // Frees the place of a side taken, for the sides to come.
  void release(std::size_t number);

 private:
  // Free → Offered → Reading → Read → Taken → Free; the caller may take a side as soon as it
  // is offered, and a side the thread is still reading when it is released is Abandoned,
  // freed by the thread when it is done.
  enum class State : std::uint8_t { Free, Offered, Reading, Read, Taken, Abandoned };
  struct Place {
    std::atomic<State> state{State::Free};
    std::atomic<std::size_t> number{0};
    SheetSide side;
    ReadRows rows;  // the thread's reading
  };

  Place& placeOf(std::size_t number) { return places_[number % places_.size()]; }
  const Place& placeOf(std::size_t number) const { return places_[number % places_.size()]; }
  void work();

  std::array<Place, kPlaces> places_;
  ReadRows own_;  // the caller's reading of a side the thread had not read
  std::thread worker_;
  bool started_ = false;
  std::mutex mutex_;
  std::condition_variable offered_;
  std::size_t offers_ = 0;  // counted under the mutex, so that the thread sleeps only when
                            // it has seen every offer
  std::atomic<bool> stopping_ = false;  // set under the mutex, looked at row by row
};

}  // namespace printing
