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
  } kinds[] = {{"plain", bench::BookKind::Plain},
               {"mixed", bench::BookKind::Mixed},
               {"cjk", bench::BookKind::Cjk}};
  std::printf("CPU seconds to lay out a %d-line book, %d rounds taken in turns\n", lines, rounds);
  std::printf("%-6s %10s %10s %8s %8s %8s %8s %8s\n", "book", "unwrapped", "wrapped", "ratio",
              "least", "most", "pages", "wrapped");
  for (const auto& kind : kinds) {
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/foliora-wrap-bench-" + kind.name + "-" + std::to_string(lines) +
                             ".txt";
    std::ofstream(path, std::ios::binary) << bench::generateBook(lines, kind.kind);
    std::vector<double> plain, wrapped, ratios;
    booklet::Book cut, wraps;
    wraps.setRowMeasure(measure);
    for (int round = 0; round < rounds; ++round) {
      plain.push_back(loadSeconds(cut, path));
      wrapped.push_back(loadSeconds(wraps, path));
      ratios.push_back(wrapped.back() / plain.back());
    }
    std::printf("%-6s %10.4f %10.4f %7.2fx %7.2fx %7.2fx %8lld %8lld\n", kind.name, median(plain),
                median(wrapped), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), cut.pageCount(),
                wraps.pageCount());
    std::remove(path.c_str());
  }
  return 0;
}
