/*
 * End-to-end tests of the foliora-print command and of cli::SpooledInput. Most tests use the
 * FolioraPrint fixture. It writes a book into a temporary folder, runs the program there through
 * the shell with std::system, and reads back the exit status and the files named stdout and
 * stderr. The tests check list and page output, how pages pair on sheets and within signatures,
 * and the exact one-line message and exit status for bad arguments and for input or output that
 * cannot be used. Tests that need a live process drive it directly, through popen or fork and
 * execl, to change the book mid-run or to signal a run that waits on standard input.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "cli/standard_input.h"
#include "tests/support/books.h"
#include "tests/support/temp_dir.h"

namespace {

// The result of one run. status is the exit code, or -1 when the shell did not exit normally. out
// and err are the bytes of the stdout and stderr files in the test folder.
struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// The temporary folder is both the program's working directory and where its output lands, so
// relative names such as book.txt and out.pdf in the arguments refer to files in it.
class FolioraPrint : public testing::Test {
 protected:
  // Runs the real foliora-print in the test folder with the given arguments, after the
  // given shell commands (limits, say), its output going to outTarget.
  RunResult run(const std::string& args, const std::string& before = "",
                const std::string& outTarget = "stdout") {
    // out is read from the file named stdout whatever outTarget is, so it holds the run's output
    // only while outTarget is left as stdout.
    const auto out = dir_.path() / "stdout";
    const auto err = dir_.path() / "stderr";
    // The pieces are joined as they stand, so before must end in "&& " or a space, and args and
    // outTarget are shell text. With outTarget "&-" the redirection reads ">&-" and closes
    // standard output; with ">book.txt" it reads ">>book.txt" and appends.
    const std::string command = "cd '" + dir_.path().string() + "' && " + before +
                                FOLIORA_PRINT_PATH + " " + args + " >" + outTarget + " 2>stderr";
    // std::system runs the line under the shell and returns the shell's wait status, which
    // WIFEXITED and WEXITSTATUS unpack below.
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testsupport::readBytes(out),
            testsupport::readBytes(err)};
  }

  // Writes text as book.txt in the folder and returns that relative name, which resolves because
  // run first changes into the folder.
  std::string book(const std::string& text) {
    dir_.write("book.txt", text);
    return "book.txt";
  }

  // Splits on newline with getline, so a final newline adds no empty element while an empty line
  // inside the text does; carriage returns and NUL bytes stay in the pieces.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }

  testsupport::TempDir dir_;
};

// A one-line book is still listed as four pages, with headers 36 lines apart, 143 lines in all and
// no error output; the CRLF ending is dropped from Hello.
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
  // The explicit length of 19 keeps the embedded NUL. The tab, the NUL and the lone 0xE9 byte each
  // come back unchanged in the rows after the two header lines, whether the entry ended in CRLF or
  // LF.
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
  // A page is printed as the sheet side it sits on: page 4 in the left column and page 1 in the
  // right, joined by a tab on every row.
  EXPECT_EQ(out[0], "Page  4\tPage  1");
  EXPECT_EQ(out[1], " \t ");
  EXPECT_EQ(out[2], "\tHello");
  // Rows 3 to 35 have no text in either column but still hold the tab between the empty cells.
  for (std::size_t row = 3; row < 36; ++row) EXPECT_EQ(out[row], "\t") << row;
}

TEST_F(FolioraPrint, PagesOfAnEightPageBookPairAsOnTheSheet) {
  std::string text;
  for (int i = 1; i <= 101; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string path = book(text);
  // In eight pages, 1 and 8 share a side, as do 2 and 7, 3 and 6, and 4 and 5. The pair is written
  // in the same left and right order whichever of the two pages is asked for.
  const std::vector<std::pair<int, int>> expected = {{8, 1}, {2, 7}, {6, 3}, {4, 5},
                                                     {4, 5}, {6, 3}, {2, 7}, {8, 1}};
  for (int p = 1; p <= 8; ++p) {
    const auto out = lines(run(path + " --page " + std::to_string(p)).out);
    ASSERT_EQ(out.size(), 36u);
    const auto [left, right] = expected[p - 1];
    EXPECT_EQ(out[0], "Page  " + std::to_string(left) + "\tPage  " + std::to_string(right))
        << "page " << p;
  }
  // Page 9 lies past the last page yet is not refused: it yields the same side as pages 1 and 8.
  EXPECT_EQ(lines(run(path + " --page 9").out)[0], "Page  8\tPage  1");
}

TEST_F(FolioraPrint, PagePairsWithinItsSignature) {
  const std::string path = book(testsupport::numberedLines(3434));  // 104 pages
  // With 3 sheets per signature each signature holds 12 pages. The 104 pages make eight full
  // signatures and a last one of pages 97 to 104, two sheets. So page 1 pairs with 12, 97 with
  // 104, and 100 with 101 inside that short signature.
  const std::vector<std::tuple<std::string, std::string>> cases = {
      {"--page 1 --sheets-per-signature 3", "Page  12\tPage  1"},
      {"--sheets-per-signature 3 --page 97", "Page  104\tPage  97"},
      {"--page 100 --sheets-per-signature 3", "Page  100\tPage  101"},
      {"--page 2 --sheets-per-signature 1000", "Page  2\tPage  103"},
      {"--page 1 --sheets-per-signature 0", "Page  104\tPage  1"}};
  // With 1000 sheets, more than the book needs, and with 0 sheets, the whole book is one signature
  // in which page p pairs with 105 minus p: 2 with 103 and 1 with 104. The option may come before
  // or after --page.
  for (const auto& [args, header] : cases) {
    const RunResult result = run(path + " " + args);
    EXPECT_EQ(result.status, 0) << args;
    EXPECT_EQ(result.err, "") << args;
    const auto out = lines(result.out);
    ASSERT_EQ(out.size(), 36u) << args;
    EXPECT_EQ(out[0], header) << args;
  }
}

// One refused invocation: args is shell text placed after the program, status is the expected exit
// code, and message is the whole of the expected standard error.
struct FailureCase {
  const char* name;
  const char* args;
  int status;
  const char* message;
};

// Runs the FolioraPrint fixture once per FailureCase.
class FolioraPrintFailures : public FolioraPrint,
                             public testing::WithParamInterface<FailureCase> {};

TEST_P(FolioraPrintFailures, SayWhatIsWrongInOneLine) {
  // Each case gets these files: a book, a file that does not start as a PDF, a FIFO, and a sparse
  // file one byte past the 1073741824-byte limit named in the huge.txt message.
  dir_.write("book.txt", "text\n");
  dir_.write("earlier.pdf", "%PDF-1.4\n");
  ASSERT_EQ(mkfifo((dir_.path() / "fifo").c_str(), 0644), 0);
  // Sparse: a file past the size limit that takes no room on the disk.
  ASSERT_EQ(truncate(dir_.write("huge.txt", "").c_str(), (1ll << 30) + 1), 0);
  // args goes through the shell, so '' becomes an empty argument and <&- closes standard input for
  // the program alone.
  const RunResult result = run(GetParam().args);
  EXPECT_EQ(result.status, GetParam().status);
  // A refused run writes nothing to standard output.
  EXPECT_EQ(result.out, "");
  // In every case below, a status of 2 comes with a message ending in "(see foliora-print
  // --help)", and a status of 1 comes with a message that has no such ending.
  EXPECT_EQ(result.err, GetParam().message);
}

// Each case is named by its name field, which must therefore be unique and usable as a googletest
// name.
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
        FailureCase{"page_zero", "book.txt --page 0", 1,
                    "foliora-print: --page: \"0\" is not a page number\n"},
        FailureCase{"page_before_the_first", "book.txt --page -1", 1,
                    "foliora-print: --page: \"-1\" is not a page number\n"},
        FailureCase{"page_with_a_fraction", "book.txt --page 1.5", 1,
                    "foliora-print: --page: \"1.5\" is not a page number\n"},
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
        FailureCase{"sheets_past_the_largest", "book.txt --pdf o.pdf --sheets-per-signature 1001",
                    2,
                    "foliora-print: --sheets-per-signature: \"1001\" is not a whole number from "
                    "0 to 1000 (see foliora-print --help)\n"},
        FailureCase{"sheets_negative", "book.txt --page 1 --sheets-per-signature -1", 2,
                    "foliora-print: --sheets-per-signature: \"-1\" is not a whole number from 0 "
                    "to 1000 (see foliora-print --help)\n"},
        FailureCase{"sheets_with_a_fraction", "book.txt --print --sheets-per-signature 2.5", 2,
                    "foliora-print: --sheets-per-signature: \"2.5\" is not a whole number from "
                    "0 to 1000 (see foliora-print --help)\n"},
        FailureCase{"sheets_signed", "book.txt --page 1 --sheets-per-signature +3", 2,
                    "foliora-print: --sheets-per-signature: \"+3\" is not a whole number from "
                    "0 to 1000 (see foliora-print --help)\n"},
        FailureCase{"sheets_past_int", "book.txt --page 1 --sheets-per-signature 99999999999", 2,
                    "foliora-print: --sheets-per-signature: \"99999999999\" is not a whole "
                    "number from 0 to 1000 (see foliora-print --help)\n"},
        FailureCase{"sheets_empty", "book.txt --page 1 --sheets-per-signature ''", 2,
                    "foliora-print: --sheets-per-signature: \"\" is not a whole number from 0 "
                    "to 1000 (see foliora-print --help)\n"},
        FailureCase{"sheets_with_list", "book.txt --list --sheets-per-signature 3", 2,
                    "foliora-print: --sheets-per-signature goes with --page, --pdf or --print "
                    "(see foliora-print --help)\n"},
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
                    "sheet 1\n"},
        FailureCase{"mode_given_twice", "book.txt --list --list", 2,
                    "foliora-print: --list: given twice (see foliora-print --help)\n"},
        FailureCase{"option_with_a_value_given_twice",
                    "book.txt --pdf a.pdf --paper A4 --paper Letter", 2,
                    "foliora-print: --paper: given twice (see foliora-print --help)\n"},
        FailureCase{"pdf_given_twice", "book.txt --pdf a.pdf --pdf b.pdf", 2,
                    "foliora-print: --pdf: given twice (see foliora-print --help)\n"},
        FailureCase{"flag_given_twice", "book.txt --pdf a.pdf --reverse --reverse", 2,
                    "foliora-print: --reverse: given twice (see foliora-print --help)\n"},
        FailureCase{"empty_paper", "book.txt --pdf a.pdf --paper ''", 2,
                    "foliora-print: --paper: \"\" is not one of A3, A4, A5, B5, Letter, Legal, "
                    "Tabloid, Executive (see foliora-print --help)\n"},
        FailureCase{"paper_by_a_made_up_size", "book.txt --pdf a.pdf --paper x_y_1x1mm", 2,
                    "foliora-print: --paper: \"x_y_1x1mm\" is not one of A3, A4, A5, B5, Letter, "
                    "Legal, Tabloid, Executive (see foliora-print --help)\n"},
        FailureCase{"sides_all", "book.txt --pdf a.pdf --sides all", 2,
                    "foliora-print: --sides: \"all\" is neither fronts nor backs (see "
                    "foliora-print --help)\n"},
        FailureCase{"empty_pdf_name", "book.txt --pdf ''", 2,
                    "foliora-print: --pdf: the file name is empty (see foliora-print --help)\n"},
        // Closed, it would give its number to the first file opened, read as the book.
        FailureCase{"book_on_a_closed_standard_input", "- --pdf out.pdf <&-", 1,
                    "foliora-print: Cannot read standard input: it is closed\n"},
        FailureCase{"flip_on_no_edge", "book.txt --print --flip top", 2,
                    "foliora-print: --flip: \"top\" is neither short nor long (see foliora-print "
                    "--help)\n"},
        FailureCase{"turn_backs_not_yes_or_no", "book.txt --pdf a.pdf --turn-backs maybe", 2,
                    "foliora-print: --turn-backs: \"maybe\" is neither yes nor no (see "
                    "foliora-print --help)\n"},
        // A PDF has no printer to turn its sheets.
        FailureCase{"flip_of_a_pdf", "book.txt --pdf a.pdf --flip long", 2,
                    "foliora-print: --flip goes with --print (see foliora-print --help)\n"},
        FailureCase{"turn_backs_of_a_page", "book.txt --page 1 --turn-backs yes", 2,
                    "foliora-print: --turn-backs goes with --pdf or --print (see foliora-print "
                    "--help)\n"},
        FailureCase{"flip_with_a_pass", "book.txt --print --sides backs --flip short", 2,
                    "foliora-print: --flip and --turn-backs go with both sides printed at once, "
                    "not --sides (see foliora-print --help)\n"},
        FailureCase{"test_sheet_with_a_book", "book.txt --test-sheet", 2,
                    "foliora-print: --test-sheet takes no book file (see foliora-print --help)\n"},
        FailureCase{"test_sheet_as_a_list", "--test-sheet --list", 2,
                    "foliora-print: --test-sheet goes with --print or --pdf (see foliora-print "
                    "--help)\n"},
        FailureCase{"test_sheet_in_signatures", "--test-sheet --sheets-per-signature 2", 2,
                    "foliora-print: --sheets, --sheets-per-signature, --gutter, --creep, "
                    "--marks and --binding go with a book, not --test-sheet (see foliora-print "
                    "--help)\n"},
        FailureCase{"binding_of_no_side", "book.txt --pdf out.pdf --binding top", 2,
                    "foliora-print: --binding: \"top\" is neither left nor right (see "
                    "foliora-print --help)\n"},
        // The value is said as given; the largest that fits is rounded down, so it fits.
        FailureCase{"gutter_past_the_column", "book.txt --pdf out.pdf --gutter 150", 1,
                    "foliora-print: --gutter: 150 mm leaves a page less than an inch of column "
                    "on this paper; the largest gutter that fits is 100.1 mm\n"},
        FailureCase{"creep_past_the_fold", "book.txt --pdf out.pdf --creep 7.8", 1,
                    "foliora-print: --creep: 7.8 mm moves the innermost sheet's text past the "
                    "fold's margin on this paper; the largest creep that fits is 7.7 mm\n"},
        FailureCase{"binding_with_a_list", "book.txt --list --binding right", 2,
                    "foliora-print: --gutter, --creep, --marks and --binding go with --pdf or "
                    "--print (see foliora-print --help)\n"},
        // Rows that wrap are measured on a paper and a gutter, in every mode.
        FailureCase{"gutter_of_a_page_that_does_not_wrap", "book.txt --page 1 --gutter 3", 2,
                    "foliora-print: --gutter goes with --pdf, --print or --wrap (see "
                    "foliora-print --help)\n"},
        FailureCase{"paper_of_a_list_that_does_not_wrap", "book.txt --list --paper A5", 2,
                    "foliora-print: --paper goes with --pdf or --wrap (see foliora-print "
                    "--help)\n"},
        FailureCase{"paper_of_a_print", "book.txt --print --wrap --paper A5", 2,
                    "foliora-print: --paper goes with --pdf (see foliora-print --help)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of the system's state gives a size that is not what it holds; it did not change
// while it was read.
TEST_F(FolioraPrint, AFileWhoseSizeIsNotWhatItHoldsIsNoBook) {
  // /proc/version reports a size of 0 yet yields text when read, so the run is refused with status
  // 1. The count it reads is not fixed here, so only the start and the end of the message are
  // compared.
  const RunResult result = run("/proc/version --list");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("foliora-print: Cannot read \"/proc/version\": it holds "))
      << result.err;
  EXPECT_TRUE(result.err.ends_with(" bytes where its size says 0: it is not an ordinary file\n"))
      << result.err;
}

TEST_F(FolioraPrint, OutputThatCannotBeWrittenEndsWithTheReason) {
  const std::string path = book(testsupport::numberedLines(3000));
  // /dev/full refuses every write with ENOSPC, whose text ends the message, and the run ends with
  // status 1.
  const RunResult full = run(path + " --list", "", "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "foliora-print: Cannot write \"/dev/full\" (standard output): No space left on "
            "device\n");

  // The file-size limit applies to the redirection into stdout. Passing it raises SIGXFSZ, whose
  // default action ends the process, so the expected status 1 and EFBIG text need the run to
  // outlive that signal.
  const RunResult limited = run(path + " --list", "ulimit -f 8 && ");
  EXPECT_EQ(limited.status, 1);
  // Standard output is named by its full path, although the shell opened it by a relative one.
  EXPECT_EQ(limited.err, "foliora-print: Cannot write \"" + (dir_.path() / "stdout").string() +
                             "\" (standard output): File too large\n");
  // What was written before the limit stays in the file, and the check allows up to 8192 bytes of
  // it.
  EXPECT_LE(limited.out.size(), 8192u);
}

// The rows of a list are read from the book as they are written out.
TEST_F(FolioraPrint, BookChangedWhileListedEndsTheRunWithThatSaid) {
  book(testsupport::numberedLines(100000));  // more rows than a pipe and the output buffer hold
  // Standard output is left to popen's pipe; standard error goes to a file that is read after the
  // run ends.
  const std::string command =
      "cd '" + dir_.path().string() + "' && " FOLIORA_PRINT_PATH " book.txt --list 2>stderr";
  std::FILE* list = popen(command.c_str(), "r");
  ASSERT_NE(list, nullptr);
  char chunk[4096];
  // Once rows come, the book is laid out; the rest waits for the pipe to be read.
  ASSERT_EQ(std::fread(chunk, 1, sizeof chunk, list), sizeof chunk);
  // The book is rewritten shorter after rows have begun to arrive, while the program still has
  // rows to write.
  dir_.write("book.txt", "a shorter book\n");
  // Reading on to end of file lets the program finish writing; without it the program would block
  // on the full pipe and pclose would wait forever.
  while (std::fread(chunk, 1, sizeof chunk, list) > 0) {
  }
  // pclose returns the wait status of the shell popen started; a change to the book that the run
  // notices gives 1 and the message below.
  const int raw = pclose(list);
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
  EXPECT_EQ(testsupport::readBytes(dir_.path() / "stderr"),
            "foliora-print: \"book.txt\" changed while it was read; the rows written may mix two "
            "versions of it\n");
}

// Standard output is written into whatever it is, but never into the book.
TEST_F(FolioraPrint, StandardOutputThatIsTheBookIsNotWrittenInto) {
  const std::string path = book("text\n");
  for (const std::string mode : {"--pdf -", "--list", "--page 1"}) {
    // Opened to be written where it starts, and to be added to.
    for (const char* output : {"&1 1<>book.txt", ">book.txt"}) {
      SCOPED_TRACE(mode + " " + output);
      // "&1 1<>book.txt" forms ">&1 1<>book.txt", which reopens standard output on the book for
      // reading and writing without truncating it. ">book.txt" forms ">>book.txt", which appends.
      const RunResult result = run(path + " " + mode, "", output);
      EXPECT_EQ(result.status, 1);
      // mode.substr up to the first space gives the option the message names: --pdf from "--pdf
      // -", and all of "--list" since find then returns npos. The book is named by its full path.
      EXPECT_EQ(result.err, "foliora-print: " + mode.substr(0, mode.find(' ')) + ": \"" +
                                (dir_.path() / "book.txt").string() +
                                "\" (standard output) is the book itself\n");
      // Neither redirection empties the book, so its unchanged bytes show that nothing was written
      // into it.
      EXPECT_EQ(testsupport::readBytes(dir_.path() / "book.txt"), "text\n");
    }
  }
}

// A name is the bytes the system keeps, text in no encoding: read as UTF-8, this one would
// name another file, which would have been replaced.
TEST_F(FolioraPrint, PdfIsWrittenUnderTheNameGivenWhateverItsBytes) {
  const std::string path = book("text\n");
  // The byte 0xE9 alone is not valid UTF-8. asText is what a lossy UTF-8 reading makes of the
  // name, with the replacement character U+FFFD in its place.
  const std::string given = "notes\xE9.pdf";
  const std::string asText = "notes\xEF\xBF\xBD.pdf";
  // That other name already holds a file beginning with %PDF-; the last check shows it was left
  // alone.
  dir_.write(asText, "%PDF-1.4 another book\n");
  const RunResult result = run(path + " --pdf '" + given + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  // The new file exists under exactly the bytes given, and it starts as a PDF does.
  EXPECT_EQ(testsupport::readBytes(dir_.path() / given).substr(0, 5), "%PDF-");
  EXPECT_EQ(testsupport::readBytes(dir_.path() / asText), "%PDF-1.4 another book\n");
}

// A document that could not be made lost nothing: its reason alone is said.
TEST_F(FolioraPrint, PdfThatCannotBeWrittenSaysOnlyWhy) {
  // The 300-character line is wider than its column, so the first run succeeds with one warning.
  // The 3000 further lines give the second run enough to write to pass its file-size limit.
  const std::string path = book(std::string(300, 'x') + "\n" + testsupport::numberedLines(3000));
  const RunResult made = run(path + " --pdf out.pdf --sheets-per-signature 5");
  EXPECT_EQ(made.status, 0);
  EXPECT_EQ(made.err, "foliora-print: 1 line is wider than its column and is cut at its edge\n");
  const RunResult limited =
      run(path + " --pdf out.pdf --sheets-per-signature 5", "ulimit -f 8 && ");
  EXPECT_EQ(limited.status, 1);
  // The width warning from the first run is absent here: only the write failure is reported,
  // naming out.pdf as given.
  EXPECT_EQ(limited.err, "foliora-print: Cannot write \"out.pdf\": File too large\n");
}

TEST_F(FolioraPrint, ClosedStandardOutputIsNoPlaceToWrite) {
  const std::string path = book("text\n");
  for (const char* args : {" --list", " --pdf -", " --pdf /dev/stdout"}) {
    SCOPED_TRACE(args);
    // "&-" forms ">&-", so the program starts with standard output closed; --pdf /dev/stdout
    // counts as standard output as well.
    const RunResult result = run(path + args, "", "&-");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "foliora-print: Cannot write standard output: it is closed\n");
  }
  // The <&- in args closes standard input too; out.pdf is then written in the test folder and
  // begins as a PDF does.
  const RunResult pdf = run(path + " --pdf out.pdf <&-", "", "&-");
  EXPECT_EQ(pdf.status, 0) << "a book and a PDF named by their paths need neither stream";
  EXPECT_EQ(testsupport::readBytes(dir_.path() / "out.pdf").substr(0, 5), "%PDF-");
}

// The link is what is refused: the file behind it, a book given as --pdf by mistake say, is
// neither read nor written.
TEST_F(FolioraPrint, PdfThroughAnotherUsersLinkInASharedFolderIsRefusedNamingTheLink) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant a link as another user";
  const std::string path = book("text\n");
  // dir_.write returns the path of the written file, used below as the link's target.
  const std::string mine = dir_.write("notes.txt", "my notes\n");
  const auto shared = dir_.path() / "shared";
  std::filesystem::create_directory(shared);
  // Mode 01777 makes the folder writable by anyone, with the sticky bit set.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string link = (shared / "out.pdf").string();
  ASSERT_EQ(symlink(mine.c_str(), link.c_str()), 0);
  // lchown gives the link itself, not its target, to uid and gid 65534, which the expected message
  // names as nobody.
  ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
  const RunResult result = run(path + " --pdf shared/out.pdf");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "foliora-print: Cannot write \"shared/out.pdf\": the link \"shared/out.pdf\" is owned "
            "by another user (nobody) in a folder that anyone may write in; it is not followed\n");
  // The file behind the link keeps its text, so nothing was written through the link.
  EXPECT_EQ(testsupport::readBytes(mine), "my notes\n");
}

TEST_F(FolioraPrint, PdfIsNotWrittenOntoATerminalByAnyName) {
  // Opens the master side of a new pseudo-terminal; the slave's name from ptsname serves as the
  // output target.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    GTEST_SKIP() << "no pseudo-terminal to stand in for a terminal";
  }
  const std::string path = book("text\n");
  const std::string named = ptsname(terminal);
  // The same terminal is reached as -, as /dev/stdout and by its own path. Each is refused with
  // status 1, with the message naming it as given.
  for (const auto& [pdf, said] : {std::pair<std::string, std::string>{"-", "standard output"},
                                  {"/dev/stdout", "\"/dev/stdout\""},
                                  {named, "\"" + named + "\""}}) {
    SCOPED_TRACE(pdf);
    const RunResult result = run(path + " --pdf " + pdf, "", named);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "foliora-print: Cannot write " + said + ": it is a terminal\n");
  }
  // The master is closed only after all three runs, so the slave stays available to each run.
  close(terminal);
}

// A book is laid out without holding its text, but a line of 700 MB must be read whole to
// be written.
TEST_F(FolioraPrint, RunningOutOfMemoryIsReportedWithTheBook) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under a memory limit";
#endif
  // 700 << 20 makes a sparse file of 700 MiB of zero bytes with no newline, so the book is a
  // single line of that size, while ulimit -v 400000 caps the run's address space well below it.
  ASSERT_EQ(truncate(dir_.write("big.txt", "").c_str(), 700ll << 20), 0);
  const RunResult result = run("big.txt --list", "ulimit -v 400000 && ");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "foliora-print: there is not enough memory for \"big.txt\"\n");
}

TEST_F(FolioraPrint, BookFromStandardInputIsLaidOutLikeItsFile) {
  const std::string path = book(testsupport::numberedLines(100));
  const RunResult fromFile = run(path + " --list");
  ASSERT_EQ(fromFile.status, 0);
  // Redirected from a file, through a pipe, and with a temporary folder that is not there.
  for (const std::string& feed : {std::string("<book.txt "), std::string("cat book.txt | "),
                                  std::string("TMPDIR=/nonexistent ")}) {
    SCOPED_TRACE(feed);
    const bool pipes = feed.starts_with("cat");
    // For "<book.txt " the redirection goes into args and before is empty. For the pipe, args stay
    // "- --list" and the cat pipeline comes before the program. For TMPDIR, the redirection goes
    // into args and the assignment sets the variable for the program alone.
    const RunResult fromInput =
        run(std::string("- --list") + (pipes ? "" : " <book.txt"), pipes                   ? feed
                                                                   : feed.starts_with("<") ? ""
                                                                                           : feed);
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    // The listing must match the file run byte for byte, however the input came.
    EXPECT_EQ(fromInput.out, fromFile.out);
  }
}

// A pipe with the given bytes in it and its writing end closed; returns the reading end.
int pipeHolding(const std::string& bytes) {
  // Returns -1 when the pipe cannot be made or the bytes are not all written at once. The bytes
  // must fit in the pipe's buffer, since nothing reads until this returns.
  int ends[2];
  if (pipe(ends) != 0) return -1;
  if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  // Closing the writing end lets a reader see end of file after the bytes.
  close(ends[1]);
  return ends[0];
}

TEST(SpooledInput, KeepsUpToTheLimitAsARegularFileAndRefusesMore) {
  const std::string bytes = "0123456789";
  cli::SpooledInput exact;
  const int atLimit = pipeHolding(bytes);
  // spool returns no message on success: exactly 10 bytes with a limit of 10 are kept.
  EXPECT_EQ(exact.spool(atLimit, bytes.size()), std::nullopt);
  close(atLimit);
  struct stat kept {};
  // The kept copy is a regular file at path() holding the bytes read from the pipe.
  ASSERT_EQ(stat(exact.path().c_str(), &kept), 0);
  EXPECT_TRUE(S_ISREG(kept.st_mode));
  EXPECT_EQ(testsupport::readBytes(exact.path()), bytes);

  cli::SpooledInput over;
  const int pastLimit = pipeHolding(bytes + "!");
  // One byte more than the limit is refused, and the message states the limit of 10.
  EXPECT_EQ(over.spool(pastLimit, bytes.size()),
            "it is too large (more than the limit of 10 bytes)");
  close(pastLimit);
}

// Waits, for two minutes at most, until the process sits in a read of its standard input.
bool readsStandardInput(pid_t process) {
  // /proc/PID/syscall starts with the number of the call the process is blocked in, followed by
  // its arguments in hex.
  const std::string calls = "/proc/" + std::to_string(process) + "/syscall";
  // 1200 tries 100 ms apart make the two minutes.
  for (int tries = 0; tries < 1200; ++tries) {
    // The call's number (0 is read on this machine's ABI) and its first argument, the fd.
    if (testsupport::readBytes(calls).starts_with("0 0x0 ")) return true;
    usleep(100000);
  }
  return false;
}

// One signal to send to a run waiting on standard input, and what that run should then write to
// standard error.
struct WaitCase {
  const char* name;
  int signal;
  bool ignoredAtStart;  // as nohup leaves SIGHUP
  const char* said;     // by a run the signal stops
};

// Lets googletest show a case by its name in failure output instead of its raw bytes.
void PrintTo(const WaitCase& row, std::ostream* out) { *out << row.name; }

class StoppedWhileReadingStandardInput : public FolioraPrint,
                                         public testing::WithParamInterface<WaitCase> {};

TEST_P(StoppedWhileReadingStandardInput, EndsAsTheSignalSaysOrReadsOn) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "tells a waiting read by the x86-64 number of the read call";
#endif
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  // The child becomes foliora-print listing a book read from the pipe. Its output goes to
  // /dev/null and its errors to the stderr file read at the end.
  const pid_t child = fork();
  if (child == 0) {
    // A signal set to be ignored stays ignored across execl, as nohup relies on.
    if (GetParam().ignoredAtStart) signal(GetParam().signal, SIG_IGN);
    dup2(input[0], STDIN_FILENO);
    close(input[0]);
    close(input[1]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    const int said = open((dir_.path() / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(said, STDERR_FILENO);
    execl(FOLIORA_PRINT_PATH, FOLIORA_PRINT_PATH, "-", "--list", nullptr);
    // _exit with 127 if execl fails, so the child runs none of the parent's exit handlers.
    _exit(127);
  }
  // The parent keeps only the writing end, still open, so the child's read waits and cannot see
  // end of file.
  close(input[0]);
  const bool waiting = readsStandardInput(child);
  EXPECT_TRUE(waiting) << "never came to read standard input";
  // The signal is sent once the child is seen waiting in read, or after two minutes without that.
  kill(child, GetParam().signal);
  if (GetParam().ignoredAtStart) {
    // The input ends: a run that reads on finishes. A stopped run must end with it still open.
    EXPECT_EQ(write(input[1], "a line\n", 7), 7);
    close(input[1]);
  }

  int status = 0;
  bool ended = false;
  for (int tries = 0; tries < 1200 && !ended; ++tries) {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) usleep(100000);
  }
  if (!ended) {
    // A run still going after two minutes is killed and reaped, so no process outlives the test.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  // For the signals meant to stop the run, the writing end stays open until the child is reaped,
  // so the run cannot have ended by reaching end of input.
  if (!GetParam().ignoredAtStart) close(input[1]);
  ASSERT_TRUE(ended) << "still running two minutes after the signal";
  if (GetParam().ignoredAtStart) {
    // The ignored signal changes nothing: the line is read, and the run exits with 0 and writes
    // nothing to standard error.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  } else {
    // The run must end by the signal it was sent, as its parent sees it, after writing the
    // expected message.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << status;
  }
  EXPECT_EQ(testsupport::readBytes(dir_.path() / "stderr"), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedWhileReadingStandardInput,
                         testing::Values(WaitCase{"terminate", SIGTERM, false,
                                                  "foliora-print: Cannot read standard input: "
                                                  "stopped by SIGTERM\n"},
                                         WaitCase{"interrupt", SIGINT, false,
                                                  "foliora-print: Cannot read standard input: "
                                                  "stopped by SIGINT\n"},
                                         WaitCase{"hang_up_ignored_as_by_nohup", SIGHUP, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolioraPrint, HelpExplainsBothModes) {
  const RunResult result = run("--help");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("--list"), std::string::npos);
  EXPECT_NE(result.out.find("--page P"), std::string::npos);
  // The help names --list and --page P and states the 1 GiB limit, with a line break between "at"
  // and "most".
  EXPECT_NE(result.out.find("at\nmost 1 GiB (1073741824 bytes)"), std::string::npos);
}

TEST_F(FolioraPrint, VersionIsTheProjectsNameAndVersionWhateverFollows) {
  // --version wins whatever follows, even a book with a mode or an unknown option such as --pages,
  // which alone would end with status 2.
  for (const char* args : {"--version", "--version book.txt --list", "--version --pages"}) {
    SCOPED_TRACE(args);
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 0);
    // FOLIORA_NAME and FOLIORA_VERSION are joined as adjacent string literals, so both must be
    // string-literal macros set by the build.
    EXPECT_EQ(result.out, "foliora-print (" FOLIORA_NAME ") " FOLIORA_VERSION "\n");
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
