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
          [this](std::uint64_t, Result result) { laidOut_(std::move(result)); }) {}

void BookRelayout::request(Request request) { thread_.request(std::move(request)); }
