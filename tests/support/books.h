#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// Returns the text of n lines "<prefix>1", "<prefix>2", … each ended by CRLF.
inline std::string numberedLines(int n, std::string_view prefix = "L") {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += prefix;
    text += std::to_string(i) + "\r\n";
  }
  return text;
}

}  // namespace testsupport
