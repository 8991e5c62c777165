#include "printing/bidi_line.h"

#include <fribidi.h>

#include <algorithm>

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

bool turnsRightToLeft(FriBidiCharType type) {
  switch (type) {
    case FRIBIDI_TYPE_RTL:
    case FRIBIDI_TYPE_AL:
    case FRIBIDI_TYPE_AN:
    case FRIBIDI_TYPE_RLE:
    case FRIBIDI_TYPE_RLO:
    case FRIBIDI_TYPE_RLI:
    case FRIBIDI_TYPE_FSI:
      return true;
    default:
      return false;
  }
}

// Characters the algorithm leaves without a place of their own, the isolates and the
// directional marks: they steer the order and show nothing.
bool showsNothing(char32_t c, FriBidiCharType type) {
  return FRIBIDI_IS_EXPLICIT_OR_BN(type) || FRIBIDI_IS_ISOLATE(type) || c == 0x200E ||
         c == 0x200F || c == 0x061C;
}

}  // namespace

bool needsBidi(std::u16string_view text) {
  for (std::size_t at = 0, size = 1; at < text.size(); at += size) {
    // Nothing below Hebrew runs right to left.
    if (text[at] < 0x0590) {
      size = 1;
      continue;
    }
    if (turnsRightToLeft(fribidi_get_bidi_type(codePointAt(text, at, size)))) return true;
  }
  return false;
}

BidiLine::BidiLine(std::u16string_view text) : text_(text) {
  std::vector<FriBidiChar> characters;
  std::vector<std::size_t> starts;  // of each character, in units
  characters.reserve(text.size());
  for (std::size_t at = 0, size = 1; at < text.size(); at += size) {
    starts.push_back(at);
    characters.push_back(codePointAt(text, at, size));
  }
  const auto count = FriBidiStrIndex(characters.size());
  std::vector<FriBidiCharType> types(characters.size());
  std::vector<FriBidiBracketType> brackets(characters.size());
  std::vector<FriBidiLevel> levels(characters.size());
  fribidi_get_bidi_types(characters.data(), count, types.data());
  fribidi_get_bracket_types(characters.data(), count, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  // The library fails only when it cannot allocate; the line then sets left to right.
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &direction,
                                          levels.data()) == 0) {
    direction = FRIBIDI_PAR_LTR;
    std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
  }
  rightToLeft_ = FRIBIDI_DIR_TO_LEVEL(direction) == 1;
  levels_.resize(text.size());
  types_.resize(text.size());
  hidden_.resize(text.size());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    for (std::size_t at = starts[i]; at < end; ++at) {
      levels_[at] = std::uint8_t(levels[i]);
      types_[at] = types[i];
      hidden_[at] = showsNothing(characters[i], types[i]);
    }
  }
}

std::vector<BidiLine::Run> BidiLine::logicalRuns(std::size_t end) const {
  end = std::min(end, text_.size());
  // The row's end resets its trailing white space, and the white space before each
  // separator, to the paragraph's level.
  std::vector<std::uint8_t> levels(levels_.begin(), levels_.begin() + std::ptrdiff_t(end));
  const std::uint8_t paragraph = rightToLeft_ ? 1 : 0;
  bool trailing = true;
  for (std::size_t at = end; at-- > 0;) {
    const FriBidiCharType type = types_[at];
    if (type == FRIBIDI_TYPE_SS || type == FRIBIDI_TYPE_BS) {
      levels[at] = paragraph;
      trailing = true;
    } else if (trailing && (type == FRIBIDI_TYPE_WS || FRIBIDI_IS_ISOLATE(type) ||
                            FRIBIDI_IS_EXPLICIT_OR_BN(type))) {
      levels[at] = paragraph;
    } else {
      trailing = false;
    }
  }
  std::vector<Run> runs;
  for (std::size_t at = 0; at < end;) {
    if (hidden_[at]) {
      ++at;
      continue;
    }
    std::size_t to = at + 1;
    while (to < end && !hidden_[to] && levels[to] == levels[at]) ++to;
    runs.push_back({at, to, levels[at]});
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
