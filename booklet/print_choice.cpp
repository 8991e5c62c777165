/*
 * Turns the text of the copies and sheet-range fields into values, or into a ChoiceError whose
 * message quotes the text as it was typed. Both parsers go through positiveWhole, which trims
 * spaces and takes digits alone, so a sign, a fraction or a zero is refused the same way in each
 * field.
 */
#include "booklet/print_choice.h"

#include <charconv>

namespace booklet {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Reads digits alone (no sign, no fraction) as a positive number; nullopt for anything else,
// zero included, and for a number too large to hold.
std::optional<long long> positiveWhole(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    // Checking each character before from_chars refuses a leading minus, which from_chars would
    // read, and inner spaces, as in "1 2".
    if (c < '0' || c > '9') return std::nullopt;
  }
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A run of digits too long for long long, such as twenty nines, comes back as
  // result_out_of_range and is refused here.
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

}  // namespace

std::variant<int, ChoiceError> parseCopies(std::string_view text) {
  const auto copies = positiveWhole(text);
  // "1000" passes positiveWhole but is above kMaxCopies, so it gets the same message as text that
  // holds no number.
  if (!copies || *copies > kMaxCopies) {
    return ChoiceError{"\"" + std::string(text) + "\" is not a number of copies from 1 to " +
                       std::to_string(kMaxCopies)};
  }
  return int(*copies);
}

std::variant<std::optional<SheetRange>, ChoiceError> parseSheetRange(std::string_view text,
                                                                     long long sheetCount) {
  const std::string_view range = trimmed(text);
  if (range.empty() || range == "all") return std::optional<SheetRange>();
  // With no dash, substr(0, npos) is the whole text and last equals first, so "5" gives {5, 5}.
  // "3-" leaves an empty second part, and "3-4-5" leaves "4-5", and both are refused.
  const std::size_t dash = range.find('-');
  const auto first = positiveWhole(range.substr(0, dash));
  const auto last = dash == std::string_view::npos ? first : positiveWhole(range.substr(dash + 1));
  if (!first || !last || *last < *first) {
    return ChoiceError{"\"" + std::string(text) +
                       "\" is not a range of sheets such as 3-7, or one sheet such as 5"};
  }
  // Since first is at most last, checking last alone keeps the whole range inside the book; a
  // sheetCount of 0 refuses every range.
  if (*last > sheetCount) {
    return ChoiceError{"\"" + std::string(text) +
                       "\" goes past the last sheet of the book, sheet " +
                       std::to_string(sheetCount)};
  }
  return std::optional<SheetRange>(SheetRange{*first, *last});
}

}  // namespace booklet
