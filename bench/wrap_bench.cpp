// Times laying a book out with its long lines wrapped beside laying it out without, taken in
// turns in one run so that both meet the same load on the machine; prints each kind of
// book's median times and the median, least and greatest ratio of the pairs.
//
//   build/bench/wrap_bench [LINES] [ROUNDS]      (300000 and 7 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/book_generator.h"
#include "booklet/book.h"
#include "printing/page_area.h"
#include "printing/row_measure.h"
#include "printing/sheet_geometry.h"

namespace {

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double loadSeconds(booklet::Book& book, const std::string& path) {
  const double start = cpuSeconds();
  if (book.loadBook(path)) {
    std::fprintf(stderr, "wrap_bench: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return cpuSeconds() - start;
}

// Joins every `count` lines of a book into one line, their line ends turned into spaces.
std::string joinedLines(const std::string& text, int count) {
  std::string joined;
  joined.reserve(text.size());
  int inLine = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\r\n") == 0 && ++inLine < count) {
      joined += ' ';
      ++at;
      continue;
    }
    if (text[at] == '\n') inLine = 0;
    joined += text[at];
  }
  return joined;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 300000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  const auto measure = std::make_shared<printing::PrintedRowMeasure>(
      printing::sheetGeometry(printing::frameOf(*printing::paperNamed("A4"))),
      printing::PrintFont{});
  const struct {
    const char* name;
    bench::BookKind kind;
    int joined;  // lines joined into one, so that most of them wrap
  } kinds[] = {{"plain", bench::BookKind::Plain, 1},
               {"mixed", bench::BookKind::Mixed, 1},
               {"cjk", bench::BookKind::Cjk, 1},
               {"long", bench::BookKind::Plain, 8},
               {"long-cjk", bench::BookKind::Cjk, 8}};
  std::printf("CPU seconds to lay out a %d-line book, %d rounds taken in turns\n", lines, rounds);
  std::printf("%-8s %10s %10s %8s %8s %8s %8s %8s\n", "book", "unwrapped", "wrapped", "ratio",
              "least", "most", "pages", "wrapped");
  for (const auto& kind : kinds) {
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/foliora-wrap-bench-" + kind.name + "-" + std::to_string(lines) +
                             ".txt";
    std::ofstream(path, std::ios::binary)
        << joinedLines(bench::generateBook(lines, kind.kind), kind.joined);
    std::vector<double> plain, wrapped, ratios;
    booklet::Book cut, wraps;
    wraps.setRowMeasure(measure);
    for (int round = 0; round < rounds; ++round) {
      plain.push_back(loadSeconds(cut, path));
      wrapped.push_back(loadSeconds(wraps, path));
      ratios.push_back(wrapped.back() / plain.back());
    }
    std::printf("%-8s %10.4f %10.4f %7.2fx %7.2fx %7.2fx %8lld %8lld\n", kind.name, median(plain),
                median(wrapped), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), cut.pageCount(),
                wraps.pageCount());
    std::remove(path.c_str());
  }
  return 0;
}
