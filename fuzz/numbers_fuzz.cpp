// Reads arbitrary text as a number and writes numbers back: whatever readNumber accepts has
// the plain decimal shape, and whatever plainForm writes (a page, a page one up or down, any
// double) reads back as a number that plainForm writes the same way again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "booklet/numbers.h"
#include "fuzz/input.h"
#include "fuzz/property.h"

using fuzz::require;

namespace {

// Accepts optional spaces around an optional sign, digits, and at most one point followed by
// digits: " -4.25 " passes, while ".5" and "3." fail because one side of the point is empty, and a
// tab is not trimmed.
bool hasPlainDecimalShape(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  // Without a point the fraction counts as "0", so "12" passes.
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(whole) && digits(fraction);
}

// Infinities still go through the round trip but skip the relative check, which holds only for
// finite nonzero values; NaN is not checked at all.
void checkWrittenBack(double value) {
  if (std::isnan(value)) return;
  const std::string written = booklet::plainForm(value);
  require(written.find_first_of("eE ") == std::string::npos, "plainForm writes no exponent");
  const auto read = booklet::readNumber(written);
  require(read.has_value(), "plainForm writes what readNumber reads");
  require(booklet::plainForm(*read) == written, "a number read back writes the same way");
  if (std::isfinite(value) && value != 0) {
    require(std::fabs(*read - value) <= std::fabs(value) * 1e-14, "fifteen digits are kept");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::textOf(data, size);
  if (const auto value = booklet::readNumber(text)) {
    require(hasPlainDecimalShape(text), "only a sign, digits, a fraction and spaces are read");
    require(!std::isnan(*value), "a number read is never NaN");
    checkWrittenBack(*value);
    checkWrittenBack(*value + 1);
    checkWrittenBack(*value - 1);
    const double rounded = booklet::roundHalfEven(*value);
    // Infinity is exempt from the rounding check, as infinity minus infinity is NaN.
    require(std::isinf(*value) || (booklet::isWhole(rounded) && std::fabs(rounded - *value) <= 0.5),
            "rounding gives the nearest whole number");
  }
  // The first eight bytes are also taken raw as a double and as an int64, so every bit pattern is
  // tried, not only text that parses.
  if (size >= sizeof(double)) {
    double value;
    std::memcpy(&value, data, sizeof value);
    checkWrittenBack(value);
    std::int64_t whole;
    std::memcpy(&whole, data, sizeof whole);
    const std::string str = booklet::strForm(whole);
    // For -42, to_string gives "-42", and the check wants "42" after a first character that is not
    // a space.
    require((str[0] == ' ') == (whole >= 0), "Str form leads with a space unless negative");
    require(str.substr(1) == std::to_string(whole).substr(whole < 0 ? 1 : 0),
            "Str form holds the number's digits");
  }
  return 0;
}
