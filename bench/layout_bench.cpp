// Times laying a book out beside two floors: reading its file into line strings, and
// reading it and walking its lines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/book_generator.h"
#include "booklet/book.h"
#include "booklet/file_bytes.h"

namespace {

// The least any loader must do: read the file and split it into line strings. Like a book,
// it keeps the previous lines until the new ones replace them, so both use memory alike.
void BM_ReadAndSplitFloor(benchmark::State& state) {
  const std::string path = bench::generatedBookFile(static_cast<int>(state.range(0)));
  std::vector<std::string> kept;
  for (auto _ : state) {
    std::string bytes;
    booklet::readFileBytes(path, bytes);
    std::vector<std::string> lines;
    const char* at = bytes.data();
    const char* end = at + bytes.size();
    while (at < end) {
      const char* lf = static_cast<const char*>(std::memchr(at, '\n', end - at));
      const char* stop = lf ? lf : end;
      lines.emplace_back(at, stop);
      at = stop + 1;
    }
    benchmark::DoNotOptimize(lines.data());
    kept = std::move(lines);
  }
}

// A tighter floor for a loader that keeps the bytes whole: read the file and walk its lines.
void BM_ReadAndWalkFloor(benchmark::State& state) {
  const std::string path = bench::generatedBookFile(static_cast<int>(state.range(0)));
  std::string kept;
  for (auto _ : state) {
    std::string bytes;
    booklet::readFileBytes(path, bytes);
    std::size_t lines = 0;
    booklet::LineReader reader(bytes);
    while (reader.hasMore()) lines += reader.next().empty() ? 0 : 1;
    benchmark::DoNotOptimize(lines);
    kept = std::move(bytes);
  }
}

void BM_LoadFile(benchmark::State& state) {
  const std::string path = bench::generatedBookFile(static_cast<int>(state.range(0)));
  booklet::Book book;
  if (book.loadBook(path)) state.SkipWithError("book not readable");
  for (auto _ : state) {
    auto failure = book.LoadFile();
    benchmark::DoNotOptimize(failure);
  }
}

void BM_PagesShow(benchmark::State& state) {
  booklet::Book book;
  if (book.loadBook(bench::generatedBookFile(300000))) state.SkipWithError("book not readable");
  book.setPageField("4321");
  for (auto _ : state) {
    book.PagesShow();
    benchmark::DoNotOptimize(book.pageList(booklet::Side::Left).data());
  }
}

}  // namespace

BENCHMARK(BM_ReadAndSplitFloor)->Arg(3000)->Arg(30000)->Arg(300000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndWalkFloor)->Arg(3000)->Arg(30000)->Arg(300000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFile)->Arg(3000)->Arg(30000)->Arg(300000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PagesShow)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
