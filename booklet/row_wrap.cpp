#include "booklet/row_wrap.h"

#include <algorithm>

namespace booklet {
namespace {

std::size_t clusterCount(const PrintedLine& line) {
  return line.byteClusters ? line.text.size() : line.clusters.size();
}

// Where cluster `at` ends in the line's text.
std::size_t clusterEnd(const PrintedLine& line, std::size_t at) {
  return line.byteClusters ? at + 1 : line.clusters[at].end;
}

bool clusterIsSpace(const PrintedLine& line, std::size_t at) {
  return line.byteClusters ? line.text[at] == ' ' : line.clusters[at].space;
}

// The text of the row of clusters [first, last), with its mark when it carries a line on.
std::string rowText(const PrintedLine& line, std::size_t first, std::size_t last) {
  const std::size_t from = first == 0 ? 0 : clusterEnd(line, first - 1);
  const std::size_t to = clusterEnd(line, last - 1);
  std::string row;
  if (first > 0) {
    row.append(kContinuationMark);
    if (line.rightToLeft) {
      row.append(kRightToLeftMark);
    } else if (line.holdsRightToLeft) {
      row.append(kLeftToRightMark);
    }
  }
  row.append(line.text, from, to - from);
  return row;
}

// Returns the end of the row that starts at cluster `first`: the most clusters that fit. A
// row grows no narrower as it takes more, so the end is found by trying the length of the row
// before (most rows of a line hold alike), then by doubling and halving; a row is measured,
// never the rest of a long line.
std::size_t rowEnd(const PrintedLine& line, std::size_t first, std::size_t guess,
                   const RowMeasure& measure) {
  const std::size_t count = clusterCount(line);
  const auto fitsTo = [&](std::size_t end) { return measure.fits(rowText(line, first, end)); };
  std::size_t fitting = first + 1;  // a row holds one cluster even where it is too wide
  std::size_t tooWide = count + 1;  // not known yet
  if (guess > 1) {
    const std::size_t end = std::min(first + guess, count);
    if (!fitsTo(end)) {
      tooWide = end;
    } else if (end == count) {
      return count;
    } else {
      fitting = end;
      if (!fitsTo(end + 1)) return end;
    }
  }
  while (tooWide > count) {
    const std::size_t end = std::min(first + 2 * std::max<std::size_t>(fitting - first, 16), count);
    if (!fitsTo(end)) {
      tooWide = end;
    } else if (end == count) {
      return count;
    } else {
      fitting = end;
    }
  }
  while (tooWide - fitting > 1) {
    const std::size_t middle = fitting + (tooWide - fitting) / 2;
    if (fitsTo(middle)) {
      fitting = middle;
    } else {
      tooWide = middle;
    }
  }
  return fitting;
}

// Moves a row's end back to just after its last space, unless the row is all that space.
std::size_t afterLastSpace(const PrintedLine& line, std::size_t first, std::size_t end) {
  if (end == clusterCount(line)) return end;
  for (std::size_t at = end; at > first + 1; --at) {
    if (clusterIsSpace(line, at - 1)) return at;
  }
  return end;
}

}  // namespace

std::vector<std::string> wrapLine(std::string_view bytes, const RowMeasure& measure) {
  PrintedLine line;
  measure.read(bytes, line);
  std::vector<std::string> rows;
  const std::size_t count = clusterCount(line);
  if (count == 0) {
    rows.push_back(line.text);
    return rows;
  }
  std::size_t guess = 0;
  for (std::size_t first = 0; first < count;) {
    const std::size_t fitting = rowEnd(line, first, guess, measure);
    const std::size_t end = afterLastSpace(line, first, fitting);
    rows.push_back(rowText(line, first, end));
    guess = fitting - first;
    first = end;
  }
  return rows;
}

std::size_t rowsOfLine(std::string_view bytes, const RowMeasure& measure) {
  if (measure.fitsInRow(bytes)) return 1;
  return wrapLine(bytes, measure).size();
}

}  // namespace booklet
