#include "app/book_relayout.h"

BookRelayout::BookRelayout(std::function<void(Result)> laidOut, QObject* parent)
    : QObject(parent),
      laidOut_(std::move(laidOut)),
      thread_(
          this,
          [](Request& request, const std::atomic<bool>& overtaken) {
            // A layout overtaken would be dropped: it stops, so that quitting or the next
            // gutter step does not wait for it.
            return Result{request.bookVersion,
                          booklet::Book::prepare(request.path, request.measure, &overtaken)};
          },
          [this](std::uint64_t number, Result result) {
            // A request made after this one was taken leaves it stale: its own answer follows.
            if (number != requested_) return;
            answered_ = number;
            laidOut_(std::move(result));
          }) {}

void BookRelayout::request(Request request) { requested_ = thread_.request(std::move(request)); }
