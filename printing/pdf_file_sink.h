#pragma once

#include <string>

#include "printing/byte_sink.h"
#include "textfile/user_file_writer.h"

namespace printing {

// Writes a document into the file a user named for a PDF, by the rules of UserFileWriter:
// an own file is replaced only once the document ends well, a file with other names or
// owners is written in place and gets its old bytes back after a failure, a FIFO or device
// is written into.
class PdfFileSink : public ByteSink {
 public:
  explicit PdfFileSink(const QString& path);
  // The same for a file name as the system gives it, which need not be text in any encoding.
  explicit PdfFileSink(const std::string& path);

  // Writes into an open descriptor, standard output say, named in messages as given.
  PdfFileSink(int fd, const char* name);

  // Whether the file could be started; if not, errorString() says why.
  bool isOpen() const { return open_; }

  bool write(const char* data, std::size_t size) override;
  bool finish() override;
  void abandon() override { file_.abandon(); }
  QString errorString() const override { return QString::fromStdString(file_.failure()); }

  // What the user should know although the file could be started (see UserFileWriter).
  const std::string& notice() const { return file_.notice(); }

 private:
  textfile::UserFileWriter file_;
  bool open_;
};

}  // namespace printing
