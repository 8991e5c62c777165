#pragma once

#include <QSaveFile>

#include "printing/byte_sink.h"

namespace cli {

// Writes a document into a file that appears only when the document ends well; until then,
// and after a failure, the old file (if any) stays as it was.
class PdfFileSink : public printing::ByteSink {
 public:
  explicit PdfFileSink(const QString& path);

  // Whether the file could be started; if not, errorString() says why.
  bool isOpen() const { return file_.isOpen(); }

  bool write(const char* data, std::size_t size) override;
  bool finish() override;
  void abandon() override;
  QString errorString() const override { return error_; }

 private:
  void fail();

  QString path_;
  QSaveFile file_;
  QString error_;
};

}  // namespace cli
