/*
 * Covers LineReader, which splits a text into lines at LF, CR or CR LF, and readFileBytes, which
 * reads a whole file into a string and returns nullopt or the reason it could not. Each failure
 * case checks that the output string still holds what it held before the call.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "booklet/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace booklet {
namespace {

// Drains the reader with hasMore() and next(). An empty text gives no lines at all, while "\n"
// gives one empty line.
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  LineReader reader(text);
  while (reader.hasMore()) lines.emplace_back(reader.next());
  return lines;
}

struct LineEndCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class LineEnds : public testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, SplitTheTextIntoItsLines) {
  EXPECT_EQ(linesOf(GetParam().text), GetParam().lines);
}

using namespace std::string_literals;

// CR LF counts as one line end only in that order: CR CR LF and LF CR each end two lines, with an
// empty one between them. Every byte other than CR and LF, NUL included, stays in the line.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineEnds,
    testing::Values(LineEndCase{"lf", "a\nb\n", {"a", "b"}},
                    LineEndCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
                    LineEndCase{"lone_cr", "a\rb\r", {"a", "b"}},
                    LineEndCase{"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                    LineEndCase{"last_line_without_end", "a\nb", {"a", "b"}},
                    LineEndCase{"blank_lines_kept", "a\n\n\nb\n", {"a", "", "", "b"}},
                    LineEndCase{"cr_cr_lf_is_two_ends", "a\r\r\nb", {"a", "", "b"}},
                    LineEndCase{"lf_cr_is_two_ends", "a\n\rb", {"a", "", "b"}},
                    LineEndCase{"single_line_end", "\n", {""}}, LineEndCase{"empty", "", {}},
                    LineEndCase{"bytes_kept", "t\tab\0nul\xff\xfe\n"s, {"t\tab\0nul\xff\xfe"s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFileBytes, ReadsEveryByte) {
  testsupport::TempDir dir;
  const std::string bytes = "x\0y\r\n\xe9\n"s;
  std::string read;
  EXPECT_EQ(readFileBytes(dir.write("book.txt", bytes), read), std::nullopt);
  EXPECT_EQ(read, bytes);
}

TEST(ReadFileBytes, ReportsWhyAFileCannotBeReadAndKeepsTheBytes) {
  testsupport::TempDir dir;
  std::string read = "before";
  EXPECT_EQ(readFileBytes((dir.path() / "missing.txt").string(), read),
            "No such file or directory");
  EXPECT_EQ(readFileBytes(dir.path().string(), read), "Is a directory");
  // Root can read a file whatever its mode bits say, so the permission case runs only for other
  // users.
  if (geteuid() != 0) {
    const std::string locked = dir.write("locked.txt", "secret");
    chmod(locked.c_str(), 0);
    EXPECT_EQ(readFileBytes(locked, read), "Permission denied");
  }
  EXPECT_EQ(read, "before");
}

// A FIFO with no writer would block an open for reading, and /dev/zero never ends, so both must be
// refused by their file type.
TEST(ReadFileBytes, RefusesWhatIsNotARegularFileWithoutWaitingForIt) {
  testsupport::TempDir dir;
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string read = "before";
  EXPECT_EQ(readFileBytes(fifo, read), "it is not a regular file");
  EXPECT_EQ(readFileBytes("/dev/zero", read), "it is not a regular file");
  EXPECT_EQ(read, "before");
}

// A file exactly at the limit is read; one byte over the limit is refused, with both sizes given
// in the reason.
TEST(ReadFileBytes, RefusesAFileLargerThanTheLimit) {
  testsupport::TempDir dir;
  const std::string path = dir.write("book.txt", "12345");
  std::string read = "before";
  EXPECT_EQ(readFileBytes(path, read, 4), "it is too large (5 bytes; the limit is 4)");
  EXPECT_EQ(read, "before");
  EXPECT_EQ(readFileBytes(path, read, 5), std::nullopt);
  EXPECT_EQ(read, "12345");
}

}  // namespace
}  // namespace booklet
