/*
 * Passes a document's bytes to a UserFileWriter. Each constructor records whether the file opened,
 * and finish commits it.
 */
#include "printing/pdf_file_sink.h"

namespace printing {

PdfFileSink::PdfFileSink(const QString& path) : PdfFileSink(path.toStdString()) {}

PdfFileSink::PdfFileSink(const std::string& path) : open_(file_.open(path)) {}

PdfFileSink::PdfFileSink(int fd, const char* name) : open_(file_.openDescriptor(fd, name)) {}

bool PdfFileSink::write(const char* data, std::size_t size) {
  return file_.write(std::string_view(data, size));
}

bool PdfFileSink::finish() { return file_.commit(); }

}  // namespace printing
