#include "cli/pdf_file_sink.h"

namespace cli {

PdfFileSink::PdfFileSink(const QString& path) : path_(path), file_(path) {
  if (!file_.open(QIODevice::WriteOnly)) fail();
}

void PdfFileSink::fail() {
  if (error_.isEmpty()) {
    error_ = QStringLiteral("Cannot write \"%1\": %2").arg(path_, file_.errorString());
  }
}

bool PdfFileSink::write(const char* data, std::size_t size) {
  if (!error_.isEmpty()) return false;
  if (file_.write(data, qint64(size)) != qint64(size)) {
    fail();
    file_.cancelWriting();
    return false;
  }
  return true;
}

bool PdfFileSink::finish() {
  if (!error_.isEmpty()) return false;
  if (!file_.commit()) {
    fail();
    return false;
  }
  return true;
}

void PdfFileSink::abandon() { file_.cancelWriting(); }

}  // namespace cli
