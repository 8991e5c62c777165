/*
 * Pins the number helpers: Int and isWhole, roundHalfEven, strForm with its sign column, plainForm
 * and readNumber. plainForm must write every double, infinities included, as digits that
 * readNumber accepts and reads back to the same written form.
 */
#include "booklet/numbers.h"

#include <cmath>

#include <gtest/gtest.h>

namespace booklet {
namespace {

// Int floors rather than truncates, so -0.5 gives -1.
TEST(Numbers, IntRoundsDown) {
  EXPECT_EQ(Int(2.5), 2);
  EXPECT_EQ(Int(-0.5), -1);
  EXPECT_EQ(Int(3), 3);
  EXPECT_TRUE(isWhole(4));
  EXPECT_FALSE(isWhole(4.5));
}

TEST(Numbers, RoundHalfEvenGoesToTheEvenNeighbour) {
  EXPECT_EQ(roundHalfEven(0.5), 0);
  EXPECT_EQ(roundHalfEven(1.5), 2);
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(-0.5), 0);
  EXPECT_EQ(roundHalfEven(-1.5), -2);
  EXPECT_EQ(roundHalfEven(2.4), 2);
  EXPECT_EQ(roundHalfEven(2.6), 3);
}

// A nonnegative number gets a leading space in the place where a negative number has its minus
// sign.
TEST(Numbers, StrFormLeadsWithASpaceUnlessNegative) {
  EXPECT_EQ(strForm(1), " 1");
  EXPECT_EQ(strForm(12), " 12");
  EXPECT_EQ(strForm(0), " 0");
  EXPECT_EQ(strForm(-3), "-3");
}

// 0.1 + 1 is not exactly 1.1 in binary, but fifteen significant digits write it as "1.1"; negative
// zero loses its sign.
TEST(Numbers, PlainFormWritesWholeNumbersBare) {
  EXPECT_EQ(plainForm(2), "2");
  EXPECT_EQ(plainForm(3.5), "3.5");
  EXPECT_EQ(plainForm(-1), "-1");
  EXPECT_EQ(plainForm(0.1 + 1), "1.1");
  EXPECT_EQ(plainForm(-0.0), "0");
}

TEST(Numbers, PlainFormIsAlwaysReadBackAsANumber) {
  // Fifteen significant digits, without an exponent however large or small the number.
  EXPECT_EQ(plainForm(-1e16), "-10000000000000000");
  EXPECT_EQ(plainForm(1.00000001 - 1), "0.00000000999999993922529");
  EXPECT_EQ(plainForm(2.3 - 1), "1.3");
  // Infinity is written as 1 followed by 309 zeros, which readNumber saturates back to HUGE_VAL,
  // so the round trip below holds for it too.
  EXPECT_EQ(plainForm(HUGE_VAL), "1" + std::string(309, '0'));
  for (const double value :
       {-1e16, 1.00000001 - 1, 1e300, -5e-324, 1e15 + 0.5, 1e-5, 123456.789, HUGE_VAL, -HUGE_VAL}) {
    const auto read = readNumber(plainForm(value));
    ASSERT_TRUE(read.has_value()) << plainForm(value);
    EXPECT_EQ(plainForm(*read), plainForm(value));
  }
}

struct NumberCase {
  const char* name;
  const char* text;
  std::optional<double> value;
};

class ReadNumber : public testing::TestWithParam<NumberCase> {};

// Only an optional sign, then digits, then an optional point followed by digits, with spaces
// around them, are read. A tab, an exponent, hex, a word, or a point without digits on both sides
// gives nullopt.
TEST_P(ReadNumber, AcceptsOnlySignDigitsFractionAndSpaces) {
  const auto read = readNumber(GetParam().text);
  ASSERT_EQ(read.has_value(), GetParam().value.has_value());
  if (read) {
    EXPECT_DOUBLE_EQ(*read, *GetParam().value);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumber,
    testing::Values(
        NumberCase{"whole", "7", 7}, NumberCase{"fraction", "2.5", 2.5},
        NumberCase{"negative", "-3", -3}, NumberCase{"plus_sign", "+4", 4},
        NumberCase{"surrounding_spaces", "  12  ", 12}, NumberCase{"zero", "0", 0},
        NumberCase{"empty", "", std::nullopt}, NumberCase{"spaces_only", "   ", std::nullopt},
        NumberCase{"letters", "abc", std::nullopt},
        NumberCase{"trailing_letter", "3a", std::nullopt},
        NumberCase{"inner_space", "1 2", std::nullopt}, NumberCase{"sign_alone", "-", std::nullopt},
        NumberCase{"point_without_fraction", "5.", std::nullopt},
        NumberCase{"fraction_without_digits", ".5", std::nullopt},
        NumberCase{"exponent", "1e3", std::nullopt}, NumberCase{"hex", "0x10", std::nullopt},
        NumberCase{"infinity_word", "inf", std::nullopt}, NumberCase{"tab", "\t3", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// 400 nines overflow to ±HUGE_VAL, and a value below the smallest double reads as 0; neither one
// fails.
TEST(Numbers, ReadNumberSaturatesHugeAndTinyValues) {
  const std::string huge(400, '9');
  EXPECT_EQ(readNumber(huge), HUGE_VAL);
  EXPECT_EQ(readNumber("-" + huge), -HUGE_VAL);
  EXPECT_EQ(readNumber("0." + std::string(400, '0') + "1"), 0.0);
}

}  // namespace
}  // namespace booklet
