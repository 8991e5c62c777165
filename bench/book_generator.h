#pragma once

#include <string>

namespace bench {

// Returns the text of a book of the given number of lines: prose lines of varied length,
// with a comment now and then and a page break every few hundred lines, each ended by CRLF.
// A mixed book draws its words from accented Latin, Greek and CJK words in UTF-8 as well;
// a CJK book mostly from Chinese, Japanese and Korean ones.
enum class BookKind { Plain, Mixed, Cjk };
std::string generateBook(int lines, BookKind kind = BookKind::Plain);

// Writes a generated book of the given number of lines to the temp folder once and
// returns its path.
std::string generatedBookFile(int lines);

}  // namespace bench
