#pragma once

namespace booklet {

// A twip is 1/1440 inch: the unit of every window's geometry and of every print position.
inline constexpr int kTwipsPerInch = 1440;

}  // namespace booklet
