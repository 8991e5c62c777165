#pragma once

#include <QString>
#include <cstddef>

namespace printing {

// Where a document's bytes go as they are made: a file, a print job. The writer of the
// document never knows which.
class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Takes the next bytes; returns false when they could not be taken.
  virtual bool write(const char* data, std::size_t size) = 0;

  // Ends the document well: the file is kept, the job is printed. Returns false on failure.
  virtual bool finish() = 0;

  // Ends the document badly: nothing of it is kept or printed.
  virtual void abandon() = 0;

  // Says what went wrong after a failed write or finish.
  virtual QString errorString() const = 0;
};

}  // namespace printing
