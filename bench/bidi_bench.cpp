// Resolves the embedding levels of mixed right-to-left lines and orders them for display,
// with GNU FriBidi and with ICU's ubidi side by side, as the printer does for each such row:
// the paragraph direction from the first strong character, no mirroring (shaping mirrors).
#include <fribidi.h>
#include <unicode/ubidi.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Rows of a book in Hebrew and Arabic with Latin words, digits and brackets, 60 to 90
// characters each, as a printed row of the column holds them.
std::vector<std::u32string> mixedRows() {
  const std::u32string words[] = {U"\u05E9\u05DC\u05D5\u05DD",
                                  U"\u05E2\u05D5\u05DC\u05DD",
                                  U"\u0645\u0631\u062D\u0628\u0627",
                                  U"\u0628\u0627\u0644\u0639\u0627\u0644\u0645",
                                  U"Foliora",
                                  U"(1984)",
                                  U"\u0661\u0662\u0663",
                                  U"page 12",
                                  U"\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA",
                                  U"[\u05D0\u05D1]",
                                  U"3.14",
                                  U"text,"};
  std::vector<std::u32string> rows;
  unsigned seed = 1;
  for (int r = 0; r < 1000; ++r) {
    std::u32string row;
    const std::size_t length = 60 + r % 31;
    while (row.size() < length) {
      seed = seed * 1103515245 + 12345;
      row += words[(seed >> 16) % std::size(words)];
      row += U' ';
    }
    row.resize(length);
    rows.push_back(row);
  }
  return rows;
}

// The rows in UTF-16, as the printer holds them.
std::vector<std::u16string> mixedRowsUtf16() {
  std::vector<std::u16string> rows;
  for (const std::u32string& row : mixedRows()) {
    std::u16string units;
    for (const char32_t c : row) units += char16_t(c);  // all of the basic plane
    rows.push_back(units);
  }
  return rows;
}

// FriBidi takes code points: each row is widened first, as the printer does.
void FriBidi(benchmark::State& state) {
  const auto rows = mixedRowsUtf16();
  std::vector<FriBidiChar> text;
  std::vector<FriBidiCharType> types;
  std::vector<FriBidiBracketType> brackets;
  std::vector<FriBidiLevel> levels;
  std::vector<FriBidiStrIndex> map;
  for (auto _ : state) {
    for (const std::u16string& row : rows) {
      text.assign(row.begin(), row.end());
      const auto length = FriBidiStrIndex(row.size());
      types.resize(row.size());
      brackets.resize(row.size());
      levels.resize(row.size());
      map.resize(row.size());
      fribidi_get_bidi_types(text.data(), length, types.data());
      fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
      FriBidiParType direction = FRIBIDI_PAR_ON;
      benchmark::DoNotOptimize(fribidi_get_par_embedding_levels_ex(
          types.data(), brackets.data(), length, &direction, levels.data()));
      for (FriBidiStrIndex i = 0; i < length; ++i) map[std::size_t(i)] = i;
      benchmark::DoNotOptimize(
          fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT & ~FRIBIDI_FLAG_REORDER_NSM, types.data(),
                               length, 0, direction, levels.data(), nullptr, map.data()));
      benchmark::DoNotOptimize(map.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(rows.size()));
}
BENCHMARK(FriBidi);

void IcuUbidi(benchmark::State& state) {
  const auto utf16 = mixedRowsUtf16();
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* para = ubidi_openSized(200, 0, &status);
  std::vector<std::int32_t> map;
  for (auto _ : state) {
    for (const std::u16string& row : utf16) {
      status = U_ZERO_ERROR;
      ubidi_setPara(para, reinterpret_cast<const UChar*>(row.data()), std::int32_t(row.size()),
                    UBIDI_DEFAULT_LTR, nullptr, &status);
      map.resize(row.size());
      ubidi_getVisualMap(para, map.data(), &status);
      benchmark::DoNotOptimize(map.data());
    }
  }
  ubidi_close(para);
  state.SetItemsProcessed(state.iterations() * std::int64_t(utf16.size()));
}
BENCHMARK(IcuUbidi);

}  // namespace

BENCHMARK_MAIN();
