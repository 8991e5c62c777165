#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "textfile/entry_text.h"

namespace textfile {

// The lines of a text file and the encoding that read them without loss.
struct TextFileLines {
  QStringList lines;
  TextEncoding encoding = TextEncoding::Utf8;
};

// Why a text file could not be read or written, in a line that names the file.
struct TextFileFailure {
  QString message;
};

// Reads a text file into its lines (LF, CRLF and a lone CR each end a line). A missing
// file reads as no lines; a file that exists but cannot be read fails.
std::optional<TextFileLines> readTextLines(const QString& path, TextFileFailure& failure);

// Writes lines to a file, each ended by CRLF, in the given encoding, or in UTF-8 where
// the text holds a character the encoding lacks. The file is replaced only once the new
// text is safely written; a failure leaves it as it was. Returns the encoding used.
std::optional<TextEncoding> writeTextLines(const QString& path, const QStringList& lines,
                                           TextEncoding encoding, TextFileFailure& failure);

}  // namespace textfile
