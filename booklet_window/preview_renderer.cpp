/*
 * Turns preview requests into pictures of sheet sides on the renderer's thread and hands them back
 * through rendered(). draw() keeps the last PDF and the request it came from, so a request that
 * changes only the resolution renders the kept PDF again without rebuilding it.
 */
#include "booklet_window/preview_renderer.h"

#include "booklet_window/sheet_picture.h"

namespace {

// Compares what shapes the PDF, leaving out dpi. The book itself is told apart by bookVersion
// alone.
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
    : QObject(parent),
      thread_(
          this, [this](Request& request, const std::atomic<bool>&) { return draw(request); },
          [this](std::uint64_t number, QList<QImage> pictures) {
            emit rendered(number, pictures);
          }) {}

std::uint64_t PreviewRenderer::render(Request request) {
  return thread_.request(std::move(request));
}

QList<QImage> PreviewRenderer::draw(const Request& request) {
  // The first request, or any request for a different document, rebuilds pdf_.
  if (!drawn_ || !sameDocument(*drawn_, request)) {
    pdf_ = sheet_picture::pdfOf(request.book, request.pages, request.area, request.binding,
                                request.turnBacks);
    drawn_ = request;
  }
  return sheet_picture::render(pdf_, request.dpi);
}
