#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace textfile {

// How the bytes of a line are read: UTF-8 when they are valid UTF-8, Windows-1252 otherwise
// (Latin-1 for the five bytes Windows-1252 leaves undefined, so every byte reads as one
// character and back).
enum class TextEncoding { Utf8, Windows1252 };

// Tells which encoding reads the bytes without loss.
TextEncoding detectEncoding(std::string_view bytes);

// Tells whether bytes are all printable ASCII characters (0x20 to 0x7E), which read the same
// in every encoding here and show as themselves.
inline bool isPrintableAscii(std::string_view bytes) {
  // Checked without a branch a byte, the test runs on many bytes at once.
  unsigned char outside = 0;
  for (const char c : bytes) {
    outside |= static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x20) > 0x5e;
  }
  return outside == 0;
}

// Decodes bytes as UTF-8, or as Windows-1252 where they are not valid UTF-8.
QString decodeText(std::string_view bytes);

// Decodes bytes in the given encoding.
QString decodeText(std::string_view bytes, TextEncoding encoding);

// The byte order mark of UTF-8.
inline constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// Decodes the character of UTF-8 at `in`, before `end`, into `c` and moves `in` past it, when
// it is a plain character: of the basic plane, no control character (tabs included), and
// encoded the one valid way. Returns false, with `in` where it was, for anything else.
inline bool nextPlainUtf8(const unsigned char*& in, const unsigned char* end, char16_t& c) {
  const auto continuation = [](unsigned char b) { return (b & 0xc0) == 0x80; };
  const unsigned char lead = *in;
  if (lead < 0x80) {
    if (lead < 0x20 || lead == 0x7f) return false;
    c = lead;
    ++in;
  } else if (lead < 0xe0) {
    // Two bytes: C0 and C1 would be overlong, and U+0080 to U+009F are controls.
    if (lead < 0xc2 || end - in < 2 || !continuation(in[1])) return false;
    c = char16_t((lead & 0x1f) << 6 | (in[1] & 0x3f));
    if (c < 0xa0) return false;
    in += 2;
  } else if (lead < 0xf0) {
    // Three bytes: neither overlong nor a surrogate.
    if (end - in < 3 || !continuation(in[1]) || !continuation(in[2])) return false;
    c = char16_t((lead & 0x0f) << 12 | (in[1] & 0x3f) << 6 | (in[2] & 0x3f));
    if (c < 0x800 || (c >= 0xd800 && c < 0xe000)) return false;
    in += 3;
  } else {
    // Four bytes, a character beyond the basic plane: printing lays those out apart.
    return false;
  }
  return true;
}

// Decodes bytes that are valid UTF-8 of the basic plane holding no control character (tabs
// included) and not starting with a byte order mark into UTF-16 units in `units`, just as
// withControlPictures(decodeText(bytes)) reads them, without a QString; returns false, with
// `units` undefined, for any other bytes. Printing takes most lines that are not ASCII this way.
bool decodePlainUtf8(std::string_view bytes, std::u16string& units);
// The same, appending the units to those already in `units`; returns false, with `units` as
// it was, for any other bytes.
bool appendPlainUtf8(std::string_view bytes, std::u16string& units);

// Returns text with each character that a text box or list cannot show as itself replaced
// by a visible stand-in: a line or paragraph separator, or the frame marks U+FDD0 and U+FDD1.
QString withStandIns(QString text);

// Returns text with each stand-in turned back into the character it stands for.
QString withoutStandIns(QString text);

// The most characters of one entry that a list shows; the rest is cut, since shaping a line
// of a megabyte on every repaint would stall the window for seconds.
inline constexpr std::size_t kShownEntryCharacters = 400;

// Returns text with each control character but the tab shown as a visible mark: U+0000 to
// U+001F and U+007F as their Control Pictures symbols, U+0080 to U+009F as U+FFFD. Lists and
// print show control characters alike this way; each mark takes the place of one character.
QString withControlPictures(QString text);

// Returns an entry as a list shows it: decoded as decodeText does, cut after
// kShownEntryCharacters characters with "…" where it goes on, with stand-ins, control
// pictures and tabs expanded.
QString entryDisplayText(std::string_view bytes);

// Encodes text back into the bytes of the given encoding; returns nothing, and the first
// character it cannot hold in beyond, when the encoding has no byte for a character.
std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding,
                                     char32_t* beyond = nullptr);

// The columns a tab stop comes every: a tab moves on to the next multiple of eight.
inline constexpr int kTabColumns = 8;

// Returns text with each tab turned into the spaces that reach the next tab stop, counting
// a character and the marks on it as one column. Lists and print show text alike this way.
QString expandTabs(const QString& text);

}  // namespace textfile
