#include "printing/bidi_line.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>

namespace printing {
namespace {

char32_t codePointAt(std::u16string_view text, std::size_t at, std::size_t& size) {
  const char16_t unit = text[at];
  if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
      text[at + 1] < 0xE000) {
    size = 2;
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
  }
  size = 1;
  return unit;
}

// Where every character that can turn text right to left lies, by the high byte of its
// UTF-16 unit: Hebrew to Arabic Extended, the marks and controls among the general
// punctuation, beyond the basic plane, and the Hebrew and Arabic presentation forms (checked
// against ICU's data for every code point). A unit elsewhere, such as a letter of Latin,
// Greek or CJK, is passed over with one look at this table.
constexpr std::array<bool, 256> kMayTurnRightToLeft = [] {
  std::array<bool, 256> blocks{};
  for (const int high :
       {0x05, 0x06, 0x07, 0x08, 0x20, 0xD8, 0xD9, 0xDA, 0xDB, 0xFB, 0xFC, 0xFD, 0xFE}) {
    blocks[std::size_t(high)] = true;
  }
  return blocks;
}();

bool turnsRightToLeft(UCharDirection direction) {
  switch (direction) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
      return true;
    default:
      return false;
  }
}

// The characters the algorithm leaves without a place of their own, the isolates and the
// directional marks: they steer the order and show nothing.
bool showsNothing(char32_t c) {
  switch (u_charDirection(UChar32(c))) {
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_BOUNDARY_NEUTRAL:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE:
      return true;
    default:
      return c == 0x200E || c == 0x200F || c == 0x061C;
  }
}

}  // namespace

bool needsBidi(std::u16string_view text) {
  const char16_t* const end = text.data() + text.size();
  for (const char16_t* at = text.data(); at < end;) {
    if (!kMayTurnRightToLeft[*at >> 8]) {
      ++at;
      continue;
    }
    std::size_t size = 1;
    const auto from = std::size_t(at - text.data());
    if (turnsRightToLeft(u_charDirection(UChar32(codePointAt(text, from, size))))) return true;
    at += size;
  }
  return false;
}

void BidiLine::Close::operator()(UBiDi* bidi) const { ubidi_close(bidi); }

BidiLine::BidiLine(std::u16string_view text) : text_(text) {
  UErrorCode status = U_ZERO_ERROR;
  paragraph_.reset(ubidi_openSized(std::int32_t(text.size()), 0, &status));
  row_.reset(ubidi_open());
  if (U_SUCCESS(status)) {
    ubidi_setPara(paragraph_.get(), reinterpret_cast<const UChar*>(text.data()),
                  std::int32_t(text.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
  }
  // ICU fails only when it cannot allocate; the line then sets left to right as typed.
  if (U_FAILURE(status) || !row_) {
    paragraph_.reset();
    return;
  }
  rightToLeft_ = (ubidi_getParaLevel(paragraph_.get()) & 1) == 1;
}

BidiLine::~BidiLine() = default;

std::vector<BidiLine::Run> BidiLine::logicalRuns(std::size_t end) const {
  end = std::min(end, text_.size());
  std::vector<Run> runs;
  if (end == 0) return runs;
  // The row's own levels: its trailing white space takes the paragraph's.
  const UBiDiLevel* levels = nullptr;
  if (paragraph_) {
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setLine(paragraph_.get(), 0, std::int32_t(end), row_.get(), &status);
    if (U_SUCCESS(status)) levels = ubidi_getLevels(row_.get(), &status);
    if (U_FAILURE(status)) levels = nullptr;
  }
  const auto levelAt = [&](std::size_t at) { return levels ? levels[at] : UBiDiLevel(0); };
  for (std::size_t at = 0, size = 1; at < end;) {
    if (showsNothing(codePointAt(text_, at, size))) {
      at += size;
      continue;
    }
    std::size_t to = at + size;
    while (to < end && levelAt(to) == levelAt(at) && !showsNothing(codePointAt(text_, to, size))) {
      to += size;
    }
    runs.push_back({at, to, levelAt(at)});
    at = to;
  }
  return runs;
}

std::vector<BidiLine::Run> BidiLine::runs(std::size_t end) const {
  std::vector<Run> runs = logicalRuns(end);
  if (runs.empty()) return runs;
  // From the highest level down to the lowest odd one, every stretch of runs at that
  // level or above turns round.
  std::uint8_t highest = 0;
  std::uint8_t lowestOdd = 255;
  for (const Run& run : runs) {
    highest = std::max(highest, run.level);
    if (run.rightToLeft()) lowestOdd = std::min(lowestOdd, run.level);
  }
  for (int level = highest; level >= lowestOdd; --level) {
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + std::ptrdiff_t(i), runs.begin() + std::ptrdiff_t(j));
      i = j;
    }
  }
  return runs;
}

}  // namespace printing
