#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/books.h"
#include "tests/support/temp_dir.h"

namespace {

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

class FolioraPrint : public testing::Test {
 protected:
  // Runs the real foliora-print in the test folder with the given arguments, after the
  // given shell commands (limits, say), its output going to outTarget.
  RunResult run(const std::string& args, const std::string& before = "",
                const std::string& outTarget = "stdout") {
    const auto out = dir_.path() / "stdout";
    const auto err = dir_.path() / "stderr";
    const std::string command = "cd '" + dir_.path().string() + "' && " + before +
                                FOLIORA_PRINT_PATH + " " + args + " >" + outTarget + " 2>stderr";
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
  dir_.write("earlier.pdf", "%PDF-1.4\n");
  ASSERT_EQ(mkfifo((dir_.path() / "fifo").c_str(), 0644), 0);
  // Sparse: a file past the size limit that takes no room on the disk.
  ASSERT_EQ(truncate(dir_.write("huge.txt", "").c_str(), (1ll << 30) + 1), 0);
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
        FailureCase{"book_is_a_fifo", "fifo --list", 1,
                    "foliora-print: Cannot read \"fifo\": it is not a regular file\n"},
        FailureCase{"book_is_an_endless_device", "/dev/zero --page 1", 1,
                    "foliora-print: Cannot read \"/dev/zero\": it is not a regular file\n"},
        FailureCase{"book_is_a_random_device", "/dev/urandom --list", 1,
                    "foliora-print: Cannot read \"/dev/urandom\": it is not a regular file\n"},
        FailureCase{"book_past_the_size_limit", "huge.txt --list", 1,
                    "foliora-print: Cannot read \"huge.txt\": it is too large (1073741825 "
                    "bytes; the limit is 1073741824)\n"},
        FailureCase{"pdf_onto_the_book", "book.txt --pdf book.txt", 1,
                    "foliora-print: --pdf: \"book.txt\" is the book itself\n"},
        FailureCase{"pdf_onto_the_book_by_another_path", "book.txt --pdf ./book.txt", 1,
                    "foliora-print: --pdf: \"./book.txt\" is the book itself\n"},
        FailureCase{"pdf_onto_a_text_file_with_the_arguments_swapped", "--pdf book.txt earlier.pdf",
                    1,
                    "foliora-print: --pdf: \"book.txt\" is not a PDF; remove it or choose "
                    "another name\n"},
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
        FailureCase{"option_in_place_of_a_value", "book.txt --pdf --list", 2,
                    "foliora-print: --pdf: a file name must follow (see foliora-print "
                    "--help)\n"},
        FailureCase{"two_books", "book.txt other.txt --list", 2,
                    "foliora-print: other.txt: only one book file may be given (see "
                    "foliora-print --help)\n"},
        FailureCase{"no_copies", "book.txt --print --copies 0", 2,
                    "foliora-print: --copies: \"0\" is not a number of copies from 1 to 999 "
                    "(see foliora-print --help)\n"},
        FailureCase{"copies_of_a_pdf", "book.txt --pdf out.pdf --copies 2", 2,
                    "foliora-print: --copies goes with --print (see foliora-print --help)\n"},
        FailureCase{"sheets_backwards", "book.txt --pdf out.pdf --sheets 7-3", 2,
                    "foliora-print: --sheets: \"7-3\" is not a range of sheets such as 3-7, or "
                    "one sheet such as 5 (see foliora-print --help)\n"},
        FailureCase{"sheets_of_a_list", "book.txt --list --sheets 1", 2,
                    "foliora-print: --sheets goes with --pdf or --print (see foliora-print "
                    "--help)\n"},
        // Whether the sheets are there is known once the book is laid out: one sheet here.
        FailureCase{"sheets_past_the_book", "book.txt --pdf out.pdf --sheets 1-2", 1,
                    "foliora-print: --sheets: \"1-2\" goes past the last sheet of the book, "
                    "sheet 1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolioraPrint, OutputThatCannotBeWrittenEndsWithTheReason) {
  const std::string path = book(testsupport::numberedLines(3000));
  const RunResult full = run(path + " --list", "", "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "foliora-print: cannot write the output: No space left on device\n");

  const RunResult limited = run(path + " --list", "ulimit -f 8 && ");
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "foliora-print: cannot write the output: File too large\n");
  EXPECT_LE(limited.out.size(), 8192u);
}

TEST_F(FolioraPrint, RunningOutOfMemoryWhileLoadingIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under a memory limit";
#endif
  ASSERT_EQ(truncate(dir_.write("big.txt", "").c_str(), 700ll << 20), 0);
  const RunResult result = run("big.txt --list", "ulimit -v 400000 && ");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.err.rfind("foliora-print: Cannot read \"big.txt\": there is not enough memory", 0), 0u)
      << result.err;
}

TEST_F(FolioraPrint, HelpExplainsBothModes) {
  const RunResult result = run("--help");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("--list"), std::string::npos);
  EXPECT_NE(result.out.find("--page P"), std::string::npos);
  EXPECT_NE(result.out.find("at\nmost 1 GiB (1073741824 bytes)"), std::string::npos);
}

}  // namespace
