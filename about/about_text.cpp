/*
 * Builds the About box's text from the project description file's lines by plain substring search.
 * Any line naming a version key joins the prompt, each copy ended by the separator. The last line
 * naming the title key becomes the caption.
 */
#include "about/about_text.h"

#include <array>
#include <string_view>

namespace about {
namespace {

// Tested in this order; a line is added once for each key it holds.
constexpr std::array<std::string_view, 10> kVersionKeys = {"VersionComments",
                                                           "VersionCompanyName",
                                                           "MajorVer",
                                                           "MinorVer",
                                                           "RevisionVer",
                                                           "VersionDescription",
                                                           "VersionLegalCopyright",
                                                           "VersionLegalTrademarks",
                                                           "VersionProductName",
                                                           "VersionFileDescription"};

constexpr std::string_view kTitleKey = "Title";

}  // namespace

AboutText aboutTextFrom(const std::vector<std::string>& lines) {
  AboutText text;
  for (const std::string& line : lines) {
    // Each later title line overwrites the caption, so the last one wins. The key may sit anywhere
    // in the line, so "SubTitle=x" matches too.
    if (line.find(kTitleKey) != std::string::npos) text.caption = "This Software " + line;
    for (const std::string_view key : kVersionKeys) {
      if (line.find(key) != std::string::npos) {
        text.prompt += line;
        text.prompt += kSeparator;
      }
    }
  }
  return text;
}

}  // namespace about
