#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

#include "booklet/binding.h"
#include "booklet/book.h"
#include "printing/page_area.h"
#include "toolkit/latest_request_thread.h"

// Draws the preview's sheet sides on a thread of its own, which lives as long as the window:
// a request supersedes the one before it, whose pictures are dropped unseen, and the
// pictures come back by a queued signal. The PDF of the sheet shown last is kept, so a
// preview drawn again at another size is only rendered again.
class PreviewRenderer : public QObject {
  Q_OBJECT

 public:
  struct Request {
    booklet::Book book;
    std::uint64_t bookVersion = 0;  // another version whenever the book is laid out again
    std::vector<long long> pages;   // the front's page, then the back's
    printing::PageArea area;
    booklet::Binding binding;
    bool turnBacks = false;  // each back turned 180°, as for a printer that turns on the long edge
    double dpi = 96;
  };

  explicit PreviewRenderer(QObject* parent = nullptr);

  // Asks for the sheet sides of a request; returns the number rendered() will carry.
  std::uint64_t render(Request request);

 signals:
  // The pictures of request number, one a sheet side; none when the sheet could not be drawn.
  void rendered(std::uint64_t number, const QList<QImage>& pictures);

 private:
  QList<QImage> draw(const Request& request);  // on the thread

  // The thread's own: the document drawn last and what it was drawn from.
  QByteArray pdf_;
  std::optional<Request> drawn_;
  // Last, so that it stops before what it draws with goes.
  toolkit::LatestRequestThread<Request, QList<QImage>> thread_;
};
