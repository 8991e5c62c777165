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
  TextEncoding encoding = TextEncoding::Windows1252;

  // Names the character, its line and the encoding, for a message box.
  QString message() const;
};

// The bytes to write for edited text, or the character that stops them.
struct EditedBytes {
  std::string bytes;
  std::optional<UnwritableCharacter> unwritable;
};

// One line of edited text as it is to be saved: its characters (each stand-in the editor put
// in turned back into the character it stands for) and the read line it grew from, counted
// from 0 in lines(), or -1 for a line that grew from none.
struct EditedLine {
  QString text;
  int readLine = -1;
};

// A text file as an editor reads it: every line keeps its original bytes and line end, so
// that a line the user leaves alone is written back exactly as it was, and only the lines the
// user changed are encoded anew. Each line is decoded on its own, as the book's line list
// decodes it (UTF-8 where valid, else Windows-1252).
class EditedTextFile {
 public:
  // An empty file.
  EditedTextFile() = default;

  // Reads the bytes of a whole file: LF, CRLF and a lone CR each end a line.
  explicit EditedTextFile(std::string bytes);

  // The bytes the lines were read from.
  const std::string& bytesRead() const { return bytesRead_; }

  // The lines as read, decoded.
  QStringList lines() const;

  // Returns the file's bytes for the edited lines. A line that still holds the text of the
  // line it grew from keeps that line's bytes and line end; so does a line of no known origin
  // that holds the text of a read line no other line kept. A changed line is encoded as the
  // line it grew from was read, a new line as most lines were read; both end as most lines
  // end (CR LF in a file with no line end yet). A last line that had no line end still has
  // none, and a UTF-8 byte order mark stays.
  EditedBytes bytesFor(const std::vector<EditedLine>& edited) const;

 private:
  struct Line {
    std::string bytes;  // without the line end
    std::string end;    // "\r\n", "\n", "\r", or empty for a last line without one
    TextEncoding encoding;
    QString text;
  };

  // Encodes a changed line; was is the line it grew from, or null for a new line.
  std::optional<UnwritableCharacter> encodeChanged(const QString& text, const Line* was,
                                                   int lineNumber, std::string& bytes) const;

  std::string bytesRead_;
  bool byteOrderMark_ = false;
  std::vector<Line> lines_;
  TextEncoding mostLines_ = TextEncoding::Utf8;
  std::string mostEnds_ = "\r\n";
  bool lastEndMissing_ = false;
};

}  // namespace textfile
