#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "booklet/book.h"
#include "toolkit/latest_request_thread.h"

// Lays a book out again on a thread of its own: wrapping a book of millions of lines takes
// seconds, and the windows stay free meanwhile. A request supersedes the ones before it and
// stops the one under way, as the owner's end does; only the layout of the latest comes back,
// on the owner's thread.
class BookRelayout : public QObject {
 public:
  struct Request {
    std::string path;
    std::shared_ptr<const booklet::RowMeasure> measure;
    std::uint64_t bookVersion = 0;  // the book's layout version when it was asked for
  };
  struct Result {
    std::uint64_t bookVersion = 0;
    std::variant<booklet::LoadFailure, booklet::Book::Prepared> layout;
  };

  explicit BookRelayout(std::function<void(Result)> laidOut, QObject* parent = nullptr);

  void request(Request request);

  // Whether the latest request has yet to come back.
  bool busy() const { return thread_.busy(); }

 private:
  std::function<void(Result)> laidOut_;
  toolkit::LatestRequestThread<Request, Result> thread_;
};
