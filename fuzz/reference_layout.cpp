/*
 * Replays the loading steps over the raw lines: a two-entry header opens each 36-entry page, lines
 * starting with '#' are dropped, a marker line ending in NP fills the page with empty entries, and
 * the end is padded to whole groups of four pages.
 */
#include "fuzz/reference_layout.h"

#include "booklet/file_bytes.h"

namespace fuzz {

std::vector<std::string> referenceLayout(std::string_view bytes) {
  std::vector<std::string> list;
  long long count = 0;
  long long pageCounter = 1;
  const auto header = [&] {
    list.push_back("Page  " + std::to_string(pageCounter));
    list.push_back(" ");
    count += 2;
    ++pageCounter;
  };
  const auto append = [&](std::string_view entry) {
    list.emplace_back(entry);
    ++count;
  };
  const auto startsWithHash = [](std::string_view line) {
    return !line.empty() && line.front() == '#';
  };
  const auto isMarker = [&](std::string_view line) {
    if (!startsWithHash(line) || line.size() < 2) return false;
    const std::string end{line.substr(line.size() - 2)};
    return (end[0] == 'N' || end[0] == 'n') && (end[1] == 'P' || end[1] == 'p');
  };

  booklet::LineReader file(bytes);
  header();
  // The first line is appended even when it starts with '#'.
  append(file.next());
  bool fill = false;
  std::string_view current;
  while (file.hasMore()) {
    if (!fill) current = file.next();
    if (isMarker(current)) {
      current = {};
      fill = true;
    }
    if (!startsWithHash(current)) append(current);
    if (count % 36 == 0) {
      header();
      fill = false;
    }
  }
  // With count 10 after the loop, the increment makes 11, used is 1, total 4 and last 142, and the
  // list ends with 143 entries, 36·4 − 1.
  ++count;
  const long long used = count / 36 + 1;
  const long long total = 4 * (used / 4 + 1);
  const long long last = 36 * total - 2;
  list.emplace_back();
  for (long long i = count; i <= last; ++i) {
    if (i % 36 != 0) {
      append({});
    } else {
      header();
      ++i;
    }
  }
  return list;
}

}  // namespace fuzz
