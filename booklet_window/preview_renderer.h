#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "booklet/binding.h"
#include "booklet/book.h"
#include "printing/page_area.h"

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
  ~PreviewRenderer() override;

  // Asks for the sheet sides of a request; returns the number rendered() will carry.
  std::uint64_t render(Request request);

 signals:
  // The pictures of request number, one a sheet side; none when the sheet could not be drawn.
  void rendered(std::uint64_t number, const QList<QImage>& pictures);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable requested_;
  std::optional<Request> pending_;
  std::uint64_t requests_ = 0;
  bool stopping_ = false;
  std::thread worker_;
  // The worker's own: the document drawn last and what it was drawn from.
  QByteArray pdf_;
  std::optional<Request> drawn_;
};
