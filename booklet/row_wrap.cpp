#include "booklet/row_wrap.h"

namespace booklet {
namespace {

// The text of the row of clusters [first, last), with its mark when it carries a line on.
std::string rowText(const PrintedLine& line, std::size_t first, std::size_t last) {
  const std::uint32_t from = first == 0 ? 0 : line.clusters[first - 1].end;
  const std::uint32_t to = line.clusters[last - 1].end;
  std::string row;
  if (first > 0) row.append(kContinuationMark);
  row.append(line.text, from, to - from);
  return row;
}

// Returns the end of the row that starts at cluster `first`: the most clusters that fit,
// found by halving, since a row grows no narrower as it takes more.
std::size_t rowEnd(const PrintedLine& line, std::size_t first, const RowMeasure& measure) {
  const std::size_t count = line.clusters.size();
  if (measure.fits(rowText(line, first, count))) return count;
  std::size_t fitting = first + 1;  // a row holds one cluster even where it is too wide
  std::size_t tooWide = count;
  while (tooWide - fitting > 1) {
    const std::size_t middle = fitting + (tooWide - fitting) / 2;
    if (measure.fits(rowText(line, first, middle))) {
      fitting = middle;
    } else {
      tooWide = middle;
    }
  }
  // A row that is not all space ends after its last space.
  for (std::size_t end = fitting; end > first + 1; --end) {
    if (line.clusters[end - 1].space) return end;
  }
  return fitting;
}

}  // namespace

std::vector<std::string> wrapLine(std::string_view bytes, const RowMeasure& measure) {
  PrintedLine line;
  measure.read(bytes, line);
  std::vector<std::string> rows;
  if (line.clusters.empty()) {
    rows.push_back(line.text);
    return rows;
  }
  for (std::size_t first = 0; first < line.clusters.size();) {
    const std::size_t end = rowEnd(line, first, measure);
    rows.push_back(rowText(line, first, end));
    first = end;
  }
  return rows;
}

std::size_t rowsOfLine(std::string_view bytes, const RowMeasure& measure) {
  if (measure.fitsInRow(bytes)) return 1;
  return wrapLine(bytes, measure).size();
}

}  // namespace booklet
