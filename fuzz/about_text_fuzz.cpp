// Builds the About text from arbitrary project file lines and checks it: the prompt is the
// matching lines in file order, each once for every version key it holds and followed by
// LF CR; the caption is "This Software " and the last line naming "Title", or empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "about/about_text.h"
#include "fuzz/input.h"
#include "fuzz/property.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = fuzz::piecesOf(fuzz::textOf(data, size), '\n');

  const about::AboutText text = about::aboutTextFrom(lines);
  std::string_view prompt = text.prompt;
  std::string caption;
  for (const std::string& line : lines) {
    if (line.find("Title") != std::string::npos) caption = "This Software " + line;
    int keys = 0;
    for (const char* key :
         {"VersionComments", "VersionCompanyName", "MajorVer", "MinorVer", "RevisionVer",
          "VersionDescription", "VersionLegalCopyright", "VersionLegalTrademarks",
          "VersionProductName", "VersionFileDescription"}) {
      if (line.find(key) != std::string::npos) ++keys;
    }
    for (int copy = 0; copy < keys; ++copy) {
      require(prompt.substr(0, line.size()) == line, "matching lines follow in file order");
      prompt.remove_prefix(line.size());
      require(prompt.substr(0, 2) == "\n\r", "every line shown is followed by LF CR");
      prompt.remove_prefix(2);
    }
  }
  require(prompt.empty(), "the prompt holds nothing but the matching lines");
  require(text.caption == caption, "the caption names the last title line");
  return 0;
}
