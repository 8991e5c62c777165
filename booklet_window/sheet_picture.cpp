/*
 * Makes preview pictures by printing the chosen sheet sides into a byte array in memory, through
 * the same PDF writer the print uses. It then renders that PDF page by page with Poppler, so
 * pdfOf's result is what render is given.
 */
#include "booklet_window/sheet_picture.h"

#include <poppler-qt6.h>

#include <memory>

#include "booklet/duplex.h"
#include "printing/byte_sink.h"
#include "printing/pdf_printer.h"

namespace sheet_picture {
namespace {

// A sink that appends each write to the caller's array and never reports a failure; abandon
// empties the array.
class MemorySink : public printing::ByteSink {
 public:
  explicit MemorySink(QByteArray& bytes) : bytes_(bytes) {}
  bool write(const char* data, std::size_t size) override {
    bytes_.append(data, qsizetype(size));
    return true;
  }
  bool finish() override { return true; }
  void abandon() override { bytes_.clear(); }
  QString errorString() const override { return {}; }

 private:
  QByteArray& bytes_;
};

}  // namespace

QByteArray pdfOf(const booklet::Book& book, const std::vector<long long>& pages,
                 const printing::PageArea& area, const booklet::Binding& binding,
                 bool turnBacks, const printing::PrintFont& font) {
  QByteArray bytes;
  printing::PdfPrinter printer(std::make_unique<MemorySink>(bytes), area,
                               QStringLiteral("Foliora"));
  if (turnBacks) {
    // The predicate gets a sheet side's index in print order and turns it when that entry of pages
    // is a back side; pages is captured by copy, so it does not refer to the caller's vector.
    printer.turnPages([pages](long long i) { return booklet::isBackSide(pages[std::size_t(i)]); });
  }
  if (!printing::printBooklet(printer, book, pages, font, {}, binding)) return {};
  return bytes;
}

QList<QImage> render(const QByteArray& pdf, double dpi) {
  QList<QImage> images;
  const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
  if (!document || document->isLocked()) return images;
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  for (int i = 0; i < document->numPages(); ++i) {
    const std::unique_ptr<Poppler::Page> page = document->page(i);
    // A page Poppler cannot open still takes its place as a null image, so image i stays page i.
    images << (page ? page->renderToImage(dpi, dpi) : QImage());
  }
  return images;
}

}  // namespace sheet_picture
