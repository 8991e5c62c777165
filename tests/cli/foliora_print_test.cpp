#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

class FolioraPrint : public testing::Test {
 protected:
  // Runs the real foliora-print in the test folder with the given arguments.
  RunResult run(const std::string& args) {
    const auto out = dir_.path() / "stdout";
    const auto err = dir_.path() / "stderr";
    const std::string command = "cd '" + dir_.path().string() + "' && " + FOLIORA_PRINT_PATH + " " +
                                args + " >stdout 2>stderr";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testsupport::readBytes(out),
            testsupport::readBytes(err)};
  }

  std::string book(const std::string& text) {
    dir_.write("book.txt", text);
    return "book.txt";
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }

  testsupport::TempDir dir_;
};

TEST_F(FolioraPrint, ListWritesEveryEntryOfTheOneLineBook) {
  const RunResult result = run(book("Hello\r\n") + " --list");
  EXPECT_EQ(result.status, 0);
  const auto out = lines(result.out);
  ASSERT_EQ(out.size(), 143u);
  EXPECT_EQ(out[0], "Page  1");
  EXPECT_EQ(out[1], " ");
  EXPECT_EQ(out[2], "Hello");
  EXPECT_EQ(out[36], "Page  2");
  EXPECT_EQ(out[108], "Page  4");
  EXPECT_EQ(out[142], "");
  EXPECT_EQ(result.err, "");
}

TEST_F(FolioraPrint, ListKeepsTheBytesOfEachEntry) {
  const RunResult result = run(book(std::string("tab\there\r\nnul\0x\r\n\xe9\n", 19)) + " --list");
  const auto out = lines(result.out);
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(out[2], "tab\there");
  EXPECT_EQ(out[3], std::string("nul\0x", 5));
  EXPECT_EQ(out[4], "\xe9");
}

TEST_F(FolioraPrint, PageWritesTheSheetSideAsTwoTabbedColumns) {
  const RunResult result = run(book("Hello\n") + " --page 1");
  EXPECT_EQ(result.status, 0);
  const auto out = lines(result.out);
  ASSERT_EQ(out.size(), 36u);
  EXPECT_EQ(out[0], "Page  4\tPage  1");
  EXPECT_EQ(out[1], " \t ");
  EXPECT_EQ(out[2], "\tHello");
  for (std::size_t row = 3; row < 36; ++row) EXPECT_EQ(out[row], "\t") << row;
}

TEST_F(FolioraPrint, PagesOfAnEightPageBookPairAsOnTheSheet) {
  std::string text;
  for (int i = 1; i <= 101; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string path = book(text);
  const std::vector<std::pair<int, int>> expected = {{8, 1}, {2, 7}, {6, 3}, {4, 5},
                                                     {4, 5}, {6, 3}, {2, 7}, {8, 1}};
  for (int p = 1; p <= 8; ++p) {
    const auto out = lines(run(path + " --page " + std::to_string(p)).out);
    ASSERT_EQ(out.size(), 36u);
    const auto [left, right] = expected[p - 1];
    EXPECT_EQ(out[0], "Page  " + std::to_string(left) + "\tPage  " + std::to_string(right))
        << "page " << p;
  }
  EXPECT_EQ(lines(run(path + " --page 9").out)[0], "Page  8\tPage  1");
}

struct FailureCase {
  const char* name;
  const char* args;
  int status;
  const char* message;
};

class FolioraPrintFailures : public FolioraPrint,
                             public testing::WithParamInterface<FailureCase> {};

TEST_P(FolioraPrintFailures, SayWhatIsWrongInOneLine) {
  dir_.write("book.txt", "text\n");
  const RunResult result = run(GetParam().args);
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, FolioraPrintFailures,
    testing::Values(
        FailureCase{"missing_book", "missing.txt --list", 1,
                    "foliora-print: Cannot read \"missing.txt\": No such file or directory\n"},
        FailureCase{"book_is_a_folder", ". --list", 1,
                    "foliora-print: Cannot read \".\": Is a directory\n"},
        FailureCase{"page_not_a_number", "book.txt --page two", 1,
                    "foliora-print: --page: \"two\" is not a page number\n"},
        FailureCase{"no_arguments", "", 2,
                    "foliora-print: no book file given (see foliora-print --help)\n"},
        FailureCase{"no_mode", "book.txt", 2,
                    "foliora-print: book.txt: say --list, --page P, --pdf OUT.pdf or --print (see "
                    "foliora-print --help)\n"},
        FailureCase{"unknown_option", "book.txt --pages 2", 2,
                    "foliora-print: --pages: unknown option (see foliora-print --help)\n"},
        FailureCase{"page_without_value", "book.txt --page", 2,
                    "foliora-print: --page: a page number must follow (see foliora-print "
                    "--help)\n"},
        FailureCase{"two_books", "book.txt other.txt --list", 2,
                    "foliora-print: other.txt: only one book file may be given (see "
                    "foliora-print --help)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolioraPrint, HelpExplainsBothModes) {
  const RunResult result = run("--help");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("--list"), std::string::npos);
  EXPECT_NE(result.out.find("--page P"), std::string::npos);
}

}  // namespace
