#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace booklet {

// What marks a row that carries on the line of the row before it.
inline constexpr std::string_view kContinuationMark = "\u21aa";

// What follows the mark on a row that carries on a right-to-left line (U+200F RIGHT-TO-LEFT
// MARK), and on a left-to-right line that holds right-to-left text (U+200E LEFT-TO-RIGHT
// MARK): a row is set in the direction of its first strong character, and these, which show
// nothing, keep the row in its line's direction whatever the row begins with.
inline constexpr std::string_view kRightToLeftMark = "\u200f";
inline constexpr std::string_view kLeftToRightMark = "\u200e";

// A line as its rows print it: the characters decoded, with the marks that stand for control
// characters and tabs turned into spaces, split into grapheme clusters.
struct PrintedLine {
  std::string text;  // UTF-8
  struct Cluster {
    std::uint32_t end = 0;  // in text
    bool space = false;
  };
  std::vector<Cluster> clusters;  // in order, the last one ending at text's end
  // Every byte of text is a cluster of its own, as in text of ASCII alone; clusters is then
  // left empty, which spares a long line eight bytes a character.
  bool byteClusters = false;
  bool rightToLeft = false;  // whether its first strong character is right to left
  // Whether it holds any character that could set a row of it right to left: without one,
  // every row of a left-to-right line stays so by itself.
  bool holdsRightToLeft = false;
};

// How wide rows print, as the one who prints them measures: the layout knows no fonts. The
// measure is asked from several threads at once.
class RowMeasure {
 public:
  virtual ~RowMeasure() = default;

  // Tells whether a line's bytes, as the book file holds them, print within one row.
  virtual bool fitsInRow(std::string_view bytes) const = 0;

  // Reads a line's bytes as they print.
  virtual void read(std::string_view bytes, PrintedLine& out) const = 0;

  // Tells whether a text, as read gives it, prints within one row.
  virtual bool fits(std::string_view printed) const = 0;
};

// Lays a line out on as many rows as it needs: each row ends after the last space that fits
// (the space stays at its end), else after the last grapheme cluster that fits, and holds at
// least one cluster. Each row after the first begins with kContinuationMark, which takes its
// room, and then, in a right-to-left line, kRightToLeftMark. Returns the rows' texts; a line that
// fits gives one row, its printed text.
std::vector<std::string> wrapLine(std::string_view bytes, const RowMeasure& measure);

// Returns how many rows a line takes, as wrapLine lays it out.
std::size_t rowsOfLine(std::string_view bytes, const RowMeasure& measure);

}  // namespace booklet
