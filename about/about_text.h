#pragma once

#include <string>
#include <vector>

namespace about {

// The project description file's name in the start directory.
inline constexpr char kProjectFileName[] = "Foliora.project";

// What ends each line of the About box's text: LF, then CR.
inline constexpr char kSeparator[] = "\n\r";

// The text and caption of the About box.
struct AboutText {
  std::string prompt;   // the lines that name a version key, each followed by LF CR
  std::string caption;  // "This Software " and the last line naming "Title"; empty if none
};

// Picks the version lines and the title out of the project description file's lines.
AboutText aboutTextFrom(const std::vector<std::string>& lines);

}  // namespace about
