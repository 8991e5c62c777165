#include "booklet/numbers.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  // Always digits with an optional sign and fraction, never an exponent, so that the page
  // field reads back whatever a page step writes into it.
  if (std::isnan(value)) return "0";
  if (std::isinf(value)) {
    // Past the largest double: reads back as the same infinity.
    return (value < 0 ? "-1" : "1") + std::string(DBL_MAX_10_EXP + 1, '0');
  }
  if (isWhole(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  // Whole numbers beyond fifteen digits keep every digit the double holds; a fraction keeps
  // fifteen significant digits, as a double holds them, however small it is.
  std::string text(DBL_MAX_10_EXP + DBL_DIG + 32, '\0');
  int decimals = 0;
  if (std::fabs(value) < 1e15) {
    char scientific[40];
    std::snprintf(scientific, sizeof scientific, "%.*e", DBL_DIG - 1, value);
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    decimals = std::max(0, DBL_DIG - 1 - exponent);
  }
  text.resize(
      static_cast<std::size_t>(std::snprintf(text.data(), text.size(), "%.*f", decimals, value)));
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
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
