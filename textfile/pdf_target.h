#pragma once

#include <optional>
#include <string>

namespace textfile {

// Tells whether a PDF may be written at pdfPath for the book at bookPath, before anything
// is laid out. Refused, with one line that says why: the book itself (under any name), and a
// regular file that holds something other than a PDF, most likely a book given in the wrong
// place. An empty file, an earlier PDF, a missing file, a FIFO or a device may be written;
// the writing itself has rules of its own.
std::optional<std::string> checkPdfTarget(const std::string& bookPath, const std::string& pdfPath);

}  // namespace textfile
