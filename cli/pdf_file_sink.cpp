/*
 * Streams a document's bytes into file_, which is opened on standard output when the path is "-";
 * finish() commits what was written.
 */
#include "cli/pdf_file_sink.h"

#include <unistd.h>

#include "cli/command_line.h"

namespace cli {

PdfFileSink::PdfFileSink(const QString& path)
    : open_(path.toStdString() == kStandardStream
                ? file_.openDescriptor(STDOUT_FILENO, "standard output")
                : file_.open(path.toStdString())) {}

bool PdfFileSink::write(const char* data, std::size_t size) {
  // Returns the write's own result, so a failed write reaches the sink's caller.
  return file_.write(std::string_view(data, size));
}

bool PdfFileSink::finish() { return file_.commit(); }

}  // namespace cli
