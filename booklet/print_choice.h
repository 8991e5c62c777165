#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace booklet {

// The paper sizes a booklet may be made for, by the names both programs show.
inline constexpr std::array<std::string_view, 8> kPaperNames = {
    "A3", "A4", "A5", "B5", "Letter", "Legal", "Tabloid", "Executive"};

// How many copies of a booklet one job may ask for.
inline constexpr int kMaxCopies = 999;

// The sheets of a booklet to print, counted from 1 in print order, first to last inclusive.
// Sheet k carries the k-th front and the k-th back.
struct SheetRange {
  long long first = 1;
  long long last = 1;

  bool operator==(const SheetRange&) const = default;
};

// Why a print choice cannot be taken, in words that can follow the option or field name.
struct ChoiceError {
  std::string message;
};

// Reads a number of copies: a whole number from 1 to kMaxCopies, spaces around it allowed.
std::variant<int, ChoiceError> parseCopies(std::string_view text);

// Reads which sheets to print: "3-7", or "5" for that sheet alone, spaces allowed around
// the numbers. Empty text, or "all", means every sheet: nullopt. The range must lie within
// the book's sheetCount sheets.
std::variant<std::optional<SheetRange>, ChoiceError> parseSheetRange(std::string_view text,
                                                                     long long sheetCount);

}  // namespace booklet
