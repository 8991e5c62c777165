/*
 * Checks how parseStartOptions turns the command-line words into one action, an optional book path
 * and an error text, and that the version and usage texts hold what the help promises. Each
 * StartCase row goes through the one parameterized test, which compares all three outputs, so
 * every row also pins that book and error stay empty where they do not apply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/start_options.h"

namespace {

using Action = StartOptions::Action;

struct StartCase {
  const char* name;
  std::vector<std::string> args;
  Action action;
  std::string book;
  std::string error;
};

class StartArguments : public testing::TestWithParam<StartCase> {};

TEST_P(StartArguments, AreReadAsTheyMean) {
  const StartOptions options = parseStartOptions(GetParam().args);
  EXPECT_EQ(options.action, GetParam().action);
  EXPECT_EQ(options.book, GetParam().book);
  EXPECT_EQ(options.error, GetParam().error);
}

// Help given after a book and version given before a bad option still win. After "--" a word such
// as "--help" is a book, and a lone "-" is a file name. A refusal names the offending word before
// the reason, as "b.txt" for a second book.
INSTANTIATE_TEST_SUITE_P(
    Table, StartArguments,
    testing::Values(
        StartCase{"none_opens_an_empty_window", {}, Action::OpenWindow, "", ""},
        StartCase{"a_relative_book_is_kept_as_given", {"books/a.txt"}, Action::OpenWindow,
                  "books/a.txt", ""},
        StartCase{"help_wins_over_a_book", {"a.txt", "--help"}, Action::ShowHelp, "", ""},
        StartCase{"short_help", {"-h"}, Action::ShowHelp, "", ""},
        StartCase{"version_wins_over_a_bad_option_after_it", {"--version", "--bogus"},
                  Action::ShowVersion, "", ""},
        StartCase{"unknown_option", {"--bogus"}, Action::Refuse, "", "--bogus: unknown option"},
        StartCase{"two_books", {"a.txt", "b.txt"}, Action::Refuse, "",
                  "b.txt: only one book file may be given"},
        StartCase{"empty_name", {""}, Action::Refuse, "", "an empty book file name was given"},
        StartCase{"book_named_like_an_option_after_the_end_of_options", {"--", "--help"},
                  Action::OpenWindow, "--help", ""},
        StartCase{"a_lone_dash_is_a_file_name", {"-"}, Action::OpenWindow, "-", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartTexts, VersionNamesTheProjectAndHelpNamesEveryOption) {
  EXPECT_EQ(startVersionText(), std::string(FOLIORA_NAME) + " " + FOLIORA_VERSION);
  const std::string usage = startUsageText();
  for (const char* option : {"foliora [BOOK]", "--help", "--version", "current folder"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
