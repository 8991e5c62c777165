#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textfile/entry_text.h"

namespace textfile {

// A character that the encoding of its line cannot hold, found when edited text is saved.
struct UnwritableCharacter {
  char32_t character = 0;
  int lineNumber = 0;  // from 1, as the text box shows the lines
  TextEncoding encoding = TextEncoding::Latin1;

  // Names the character, its line and the encoding, for a message box.
  QString message() const;
};

// The bytes to write for edited text, or the character that stops them.
struct EditedBytes {
  std::string bytes;
  std::optional<UnwritableCharacter> unwritable;
};

// A text file as an editor reads it: every line keeps its original bytes, so that a line the
// user leaves alone is written back exactly as it was, and only the lines the user changed
// are encoded anew. Each line is decoded on its own, as the book's line list decodes it
// (UTF-8 where valid, else Latin-1). The characters a text box cannot hold are shown as
// stand-ins (see withStandIns).
class EditedTextFile {
 public:
  // An empty file.
  EditedTextFile() = default;

  // Reads the bytes of a whole file: LF, CRLF and a lone CR each end a line.
  explicit EditedTextFile(std::string bytes);

  // The bytes the lines were read from.
  const std::string& bytesRead() const { return bytesRead_; }

  // The lines as a text box shows them, stand-ins in place.
  QStringList shownLines() const;

  // Returns the file's bytes for the lines a text box now shows: a line shown as it was
  // read keeps its bytes, a changed line is encoded as it was read, a new line as most
  // lines were read; every line ends in CRLF, and a UTF-8 byte order mark stays.
  EditedBytes bytesFor(const QStringList& shown) const;

 private:
  struct Line {
    std::string bytes;  // without the line end
    TextEncoding encoding;
    QString text;  // decoded, without stand-ins
    QString shown;
  };

  // Encodes a changed line; was is the line it was read as, or null for a new line.
  std::optional<UnwritableCharacter> encodeChanged(const QString& shown, const Line* was,
                                                   int lineNumber, std::string& bytes) const;

  std::string bytesRead_;
  bool byteOrderMark_ = false;
  std::vector<Line> lines_;
  TextEncoding mostLines_ = TextEncoding::Utf8;
};

}  // namespace textfile
