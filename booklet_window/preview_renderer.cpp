#include "booklet_window/preview_renderer.h"

#include <QMetaObject>

#include "booklet_window/sheet_picture.h"

namespace {

bool sameDocument(const PreviewRenderer::Request& a, const PreviewRenderer::Request& b) {
  return a.bookVersion == b.bookVersion && a.pages == b.pages && a.binding == b.binding &&
         a.turnBacks == b.turnBacks &&
         a.area.width == b.area.width &&
         a.area.height == b.area.height && a.area.left == b.area.left &&
         a.area.top == b.area.top && a.area.right == b.area.right &&
         a.area.bottom == b.area.bottom;
}

}  // namespace

PreviewRenderer::PreviewRenderer(QObject* parent)
    : QObject(parent), worker_([this] { work(); }) {}

PreviewRenderer::~PreviewRenderer() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  requested_.notify_one();
  worker_.join();
}

std::uint64_t PreviewRenderer::render(Request request) {
  std::uint64_t number = 0;
  {
    const std::lock_guard lock(mutex_);
    pending_ = std::move(request);
    number = ++requests_;
  }
  requested_.notify_one();
  return number;
}

void PreviewRenderer::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    requested_.wait(lock, [this] { return stopping_ || pending_; });
    if (stopping_) return;
    Request request = std::move(*pending_);
    pending_.reset();
    const std::uint64_t number = requests_;
    lock.unlock();

    if (!drawn_ || !sameDocument(*drawn_, request)) {
      pdf_ = sheet_picture::pdfOf(request.book, request.pages, request.area, request.binding,
                                  request.turnBacks);
      drawn_ = request;
    }
    QList<QImage> pictures = sheet_picture::render(pdf_, request.dpi);

    lock.lock();
    // A newer request makes these pictures stale before anyone sees them.
    if (pending_ || stopping_) continue;
    QMetaObject::invokeMethod(
        this, [this, number, pictures = std::move(pictures)] { emit rendered(number, pictures); },
        Qt::QueuedConnection);
  }
}
