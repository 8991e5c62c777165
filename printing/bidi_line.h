#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct UBiDi;

namespace printing {

// Whether a line needs the bidirectional algorithm to be set: whether it holds a character
// of a right-to-left script, an Arabic-Indic digit or a mark, embedding, override or isolate
// that can turn text right to left. A line without any sets left to right as it stands.
bool needsBidi(std::u16string_view text);

// A line set by the Unicode bidirectional algorithm. The embedding levels are resolved on
// the whole line, the paragraph direction taken from its first strong character (left to
// right when it has none); a row that shows only the start of the line is ordered as that
// row. The marks, embeddings and overrides the algorithm removes, and the isolates, stand in
// no run: they show nothing. The levels are ICU's (ubidi).
//
//   BidiLine line(u"abc \u05D0\u05D1\u05D2");
//   line.runs(line.length())  // {0, 4, level 0}, {4, 7, level 1}: in visual order
class BidiLine {
 public:
  // The text must outlast the line.
  explicit BidiLine(std::u16string_view text);
  ~BidiLine();
  BidiLine(const BidiLine&) = delete;
  BidiLine& operator=(const BidiLine&) = delete;

  bool rightToLeft() const { return rightToLeft_; }
  std::u16string_view text() const { return text_; }
  std::size_t length() const { return text_.size(); }

  // Units from … to of the line, of one embedding level: to be shaped in its direction.
  struct Run {
    std::size_t from;
    std::size_t to;
    std::uint8_t level;
    bool rightToLeft() const { return level % 2 == 1; }
  };

  // Returns the runs of one level of the line's units 0 … end, in logical order.
  std::vector<Run> logicalRuns(std::size_t end) const;

  // Returns the runs of the row that shows the line's units 0 … end, in the order they
  // stand from left to right.
  std::vector<Run> runs(std::size_t end) const;

 private:
  struct Close {
    void operator()(UBiDi* bidi) const;
  };
  std::u16string_view text_;
  bool rightToLeft_ = false;
  std::unique_ptr<UBiDi, Close> paragraph_;
  std::unique_ptr<UBiDi, Close> row_;
};

}  // namespace printing
