#include "booklet/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace booklet {

double Int(double value) { return std::floor(value); }

bool isWhole(double value) { return Int(value) == value; }

double roundHalfEven(double value) {
  const double down = std::floor(value);
  const double fraction = value - down;
  if (fraction < 0.5) return down;
  if (fraction > 0.5) return down + 1;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

std::string strForm(long long value) { return (value < 0 ? "" : " ") + std::to_string(value); }

std::string plainForm(double value) {
  // Fifteen significant digits, as a double holds them; whole numbers print bare.
  if (isWhole(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::optional<double> readNumber(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;

  std::size_t at = begin;
  if (at < end && (text[at] == '+' || text[at] == '-')) ++at;
  const auto digitsFrom = [&](std::size_t from) {
    std::size_t to = from;
    while (to < end && text[to] >= '0' && text[to] <= '9') ++to;
    return to;
  };
  std::size_t afterDigits = digitsFrom(at);
  if (afterDigits == at) return std::nullopt;
  const std::size_t afterWhole = afterDigits;
  if (afterDigits < end && text[afterDigits] == '.') {
    const std::size_t afterFraction = digitsFrom(afterDigits + 1);
    if (afterFraction == afterDigits + 1) return std::nullopt;
    afterDigits = afterFraction;
  }
  if (afterDigits != end) return std::nullopt;

  // from_chars ignores the process locale, which a GUI toolkit may have changed.
  if (text[begin] == '+') ++begin;
  double value = 0;
  const auto [last, error] = std::from_chars(text.data() + begin, text.data() + end, value);
  if (error == std::errc::result_out_of_range) {
    // Too large when the whole part holds a non-zero digit, too small to tell from 0 otherwise.
    const std::string_view whole = text.substr(begin, afterWhole - begin);
    const bool tooLarge = whole.find_first_of("123456789") != std::string_view::npos;
    const double magnitude = tooLarge ? HUGE_VAL : 0.0;
    return text[begin] == '-' ? -magnitude : magnitude;
  }
  return value;
}

}  // namespace booklet
