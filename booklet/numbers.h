#pragma once

#include <optional>
#include <string>
#include <string_view>

// The number rules every page computation shares: the page field is text, and the
// layout reads and writes it by these conventions.
namespace booklet {

// Rounds down to the next whole number: Int(2.5) = 2, Int(-0.5) = -1.
double Int(double value);

// Tells whether Int of the value equals the value.
bool isWhole(double value);

// Rounds to the nearest whole number, halves going to the even neighbour.
double roundHalfEven(double value);

// Writes a number with a leading space when it is not negative: 1 gives " 1".
std::string strForm(long long value);

// Writes a number with no leading space and a whole number without decimals:
// 2 gives "2", 3.5 gives "3.5". Never an exponent: 1e16 gives its seventeen digits and a
// fraction keeps fifteen significant digits, so readNumber reads every result back.
std::string plainForm(double value);

// Reads text as a decimal number: an optional sign, digits with an optional decimal
// point and fraction, and surrounding spaces. Anything else holds no number.
std::optional<double> readNumber(std::string_view text);

}  // namespace booklet
