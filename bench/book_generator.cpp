/*
 * Builds repeatable test books: a fixed linear congruential generator picks line lengths and
 * words, so the same line count and kind always give the same text, and generatedBookFile writes
 * the plain kind to the temp folder.
 */
#include "bench/book_generator.h"

#include <filesystem>
#include <fstream>

namespace bench {

std::string generateBook(int lines, BookKind kind) {
  static const char* const kPlain[] = {"the",   "sheet",  "folds", "into",  "a",     "booklet",
                                       "pages", "print",  "side",  "by",    "with",  "margin",
                                       "text",  "column", "reads", "quiet", "night", "river"};
  static const char* const kMixed[] = {"the",    "café",   "señal",  "naïve",  "über",  "Straße",
                                       "βιβλίο", "σελίδα", "書籍",   "折り",   "頁",    "印刷",
                                       "text",   "déjà",   "ångström", "θάλασσα", "川", "夜"};
  static const char* const kCjk[] = {"書籍", "折り", "頁", "印刷", "川", "夜", "紙を", "折る",
                                     "ページ", "한국어", "책", "종이", "の", "と", "本を",
                                     "読む", "text", "第一章"};
  const char* const* kWords = kind == BookKind::Mixed ? kMixed
                              : kind == BookKind::Cjk ? kCjk
                                                      : kPlain;
  // All three word lists have the same length, checked below, so one count serves whichever list
  // was chosen.
  constexpr std::size_t kWordCount = std::size(kPlain);
  static_assert(std::size(kMixed) == kWordCount && std::size(kCjk) == kWordCount);
  std::string text;
  unsigned state = 12345;
  for (int i = 0; i < lines; ++i) {
    // The test for 97 comes first, so a line number that is a multiple of both 97 and 401, such as
    // 38897, becomes a comment, not a page break.
    if (i > 0 && i % 97 == 0) {
      text += "# remark on the passage above\r\n";
    } else if (i > 0 && i % 401 == 0) {
      text += "#NP\r\n";
    } else {
      state = state * 1103515245u + 12345u;
      // The state's high bits give 0 to 8, so each prose line has 4 to 12 words.
      const unsigned words = 4 + (state >> 16) % 9;
      for (unsigned w = 0; w < words; ++w) {
        state = state * 1103515245u + 12345u;
        if (w) text += ' ';
        text += kWords[(state >> 16) % kWordCount];
      }
      text += "\r\n";
    }
  }
  return text;
}

std::string generatedBookFile(int lines) {
  // The file name holds only the line count, so each call with the same count rewrites the same
  // file.
  const auto path =
      std::filesystem::temp_directory_path() / ("foliora-bench-" + std::to_string(lines) + ".txt");
  std::ofstream(path, std::ios::binary) << generateBook(lines);
  return path.string();
}

}  // namespace bench
