/*
 * Checks the two parsers of print choices. parseCopies gives an int or a ChoiceError.
 * parseSheetRange gives an optional SheetRange, where no range means every sheet, or a
 * ChoiceError, judged against the book's last sheet.
 */
#include "booklet/print_choice.h"

#include <gtest/gtest.h>

namespace booklet {
namespace {

TEST(PrintChoice, CopiesAreAWholeNumberFromOneTo999) {
  // Spaces around the digits are accepted, so " 12 " reads as 12; 1 and 999 are the two ends of
  // the accepted range.
  const std::pair<const char*, int> taken[] = {{"1", 1}, {" 12 ", 12}, {"999", 999}};
  for (const auto& [text, copies] : taken) {
    const auto read = parseCopies(text);
    ASSERT_TRUE(std::holds_alternative<int>(read)) << text;
    EXPECT_EQ(std::get<int>(read), copies);
  }
  // A sign, a decimal point, a word and a digit string too long for any int are refused like 0 and
  // 1000, each with the same message quoting the text as typed.
  for (const char* refused : {"", "0", "1000", "-1", "+2", "2.0", "two", "99999999999999999999"}) {
    const auto read = parseCopies(refused);
    ASSERT_TRUE(std::holds_alternative<ChoiceError>(read)) << refused;
    EXPECT_EQ(std::get<ChoiceError>(read).message,
              "\"" + std::string(refused) + "\" is not a number of copies from 1 to 999");
  }
}

TEST(PrintChoice, SheetsAreARangeOrOneSheetWithinTheBook) {
  using Range = std::optional<SheetRange>;
  const std::pair<const char*, Range> taken[] = {
      {"", std::nullopt},         {"all", std::nullopt},         {" ", std::nullopt},
      {"3-7", SheetRange{3, 7}},  {" 3 - 7 ", SheetRange{3, 7}}, {"5", SheetRange{5, 5}},
      {"1-10", SheetRange{1, 10}}};
  for (const auto& [text, range] : taken) {
    // The book here has 10 sheets, so "1-10" covers the whole book yet still reads as a range, not
    // as nullopt.
    const auto read = parseSheetRange(text, 10);
    ASSERT_TRUE(std::holds_alternative<Range>(read)) << text;
    EXPECT_EQ(std::get<Range>(read), range) << text;
  }
  // Malformed text and a range past sheet 10 get different messages; "7-3" and "0-2" count as
  // malformed, not as going past the book.
  const std::pair<const char*, const char*> refused[] = {
      {"7-3", "\"7-3\" is not a range of sheets such as 3-7, or one sheet such as 5"},
      {"0-2", "\"0-2\" is not a range of sheets such as 3-7, or one sheet such as 5"},
      {"3-", "\"3-\" is not a range of sheets such as 3-7, or one sheet such as 5"},
      {"-3", "\"-3\" is not a range of sheets such as 3-7, or one sheet such as 5"},
      {"1-2-3", "\"1-2-3\" is not a range of sheets such as 3-7, or one sheet such as 5"},
      {"3,5", "\"3,5\" is not a range of sheets such as 3-7, or one sheet such as 5"},
      {"9-11", "\"9-11\" goes past the last sheet of the book, sheet 10"},
      {"11", "\"11\" goes past the last sheet of the book, sheet 10"}};
  for (const auto& [text, message] : refused) {
    const auto read = parseSheetRange(text, 10);
    ASSERT_TRUE(std::holds_alternative<ChoiceError>(read)) << text;
    EXPECT_EQ(std::get<ChoiceError>(read).message, message);
  }
}

}  // namespace
}  // namespace booklet
