/*
 * Checks aboutTextFrom on lists of project-file lines: which lines join the prompt, each followed
 * by "\n\r", and which line sets the caption. Then checks the shipped project file's version lines
 * against the build's version numbers.
 */
#include "about/about_text.h"

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

#include "booklet/file_bytes.h"

namespace about {
namespace {

// The name becomes the test's name; lines go in, and prompt and caption are what must come out.
struct AboutCase {
  const char* name;
  std::vector<std::string> lines;
  std::string prompt;
  std::string caption;
};

class AboutTexts : public testing::TestWithParam<AboutCase> {};

TEST_P(AboutTexts, PickVersionLinesAndTheTitle) {
  const AboutText text = aboutTextFrom(GetParam().lines);
  EXPECT_EQ(text.prompt, GetParam().prompt);
  EXPECT_EQ(text.caption, GetParam().caption);
}

// A line is kept once for each version key it holds, keys match only in exact case, a Title line
// holding a key is both prompt and caption, the last Title wins, and lines keep the file's order.
INSTANTIATE_TEST_SUITE_P(
    ProjectFiles, AboutTexts,
    testing::Values(
        AboutCase{"three_version_lines_no_title",
                  {"Type=Exe", "MajorVer=1", "MinorVer=0", "RevisionVer=2", "Name=\"x\""},
                  "MajorVer=1\n\rMinorVer=0\n\rRevisionVer=2\n\r",
                  ""},
        AboutCase{"two_keys_on_one_line_show_it_twice",
                  {"MajorVer=1 MinorVer=0"},
                  "MajorVer=1 MinorVer=0\n\rMajorVer=1 MinorVer=0\n\r",
                  ""},
        AboutCase{"keys_match_with_exact_case", {"majorver=1", "MAJORVER=1"}, "", ""},
        AboutCase{"title_line_with_a_key_sets_caption_and_prompt",
                  {"Title=\"VersionComments\""},
                  "Title=\"VersionComments\"\n\r",
                  "This Software Title=\"VersionComments\""},
        AboutCase{"later_title_wins", {"Title=A", "Title=B"}, "", "This Software Title=B"},
        AboutCase{"lines_keep_file_order_not_key_order",
                  {"VersionProductName=\"P\"", "VersionComments=\"C\""},
                  "VersionProductName=\"P\"\n\rVersionComments=\"C\"\n\r",
                  ""},
        AboutCase{"empty_file", {}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The shipped project file carries the project's version.
TEST(ProjectFile, VersionKeysMatchTheProjectVersion) {
  std::string bytes;
  // The test goes on only when the read returns nullopt.
  ASSERT_EQ(booklet::readFileBytes(FOLIORA_PROJECT_FILE, bytes), std::nullopt);
  std::ostringstream expected;
  expected << "MajorVer=" << FOLIORA_VERSION_MAJOR << "\n\rMinorVer=" << FOLIORA_VERSION_MINOR
           << "\n\rRevisionVer=" << FOLIORA_VERSION_PATCH << "\n\r";
  // rfind at position 0 tests only for a prefix, so lines such as VersionComments are left out and
  // the prompt holds just the three numbers.
  std::vector<std::string> versionLines;
  booklet::LineReader reader(bytes);
  while (reader.hasMore()) {
    const std::string line(reader.next());
    if (line.rfind("MajorVer", 0) == 0 || line.rfind("MinorVer", 0) == 0 ||
        line.rfind("RevisionVer", 0) == 0) {
      versionLines.push_back(line);
    }
  }
  EXPECT_EQ(aboutTextFrom(versionLines).prompt, expected.str());
  // All the bytes go in as one line, so this passes whichever line of the file holds the title.
  EXPECT_NE(aboutTextFrom({bytes}).caption, "");
}

}  // namespace
}  // namespace about
