/*
 * Turns the argument list into one StartOptions: help and version, when seen before "--", end the
 * scan at once, while an unknown option, a second book or an empty name refuses with a one-line
 * reason.
 */
#include "app/start_options.h"

StartOptions parseStartOptions(const std::vector<std::string>& args) {
  StartOptions options;
  const auto refuse = [](std::string why) {
    return StartOptions{StartOptions::Action::Refuse, {}, std::move(why)};
  };
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      return {StartOptions::Action::ShowHelp, {}, {}};
    } else if (!optionsEnded && arg == "--version") {
      return {StartOptions::Action::ShowVersion, {}, {}};
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
      return refuse(arg + ": unknown option");
    } else if (!options.book.empty()) {
      return refuse(arg + ": only one book file may be given");
    } else if (arg.empty()) {
      return refuse("an empty book file name was given");
    } else {
      options.book = arg;
    }
  }
  return options;
}

std::string startUsageText() {
  return R"(Usage: foliora [BOOK]
       foliora --help
       foliora --version

Opens the window that lays a plain text file out as a folded booklet: pages of
36 rows, padded with blank pages to whole sheets of four, shown and printed a
sheet side at a time. BOOK, when given, is loaded at once, as Load Text File
loads it; a relative path is taken from the current folder.

  --help     Show this text.
  --version  Show the program's name and version.

Exit status: 0 when the window was closed or a text was shown, 1 when there
is no display to open the window on, 2 when the arguments cannot be
understood.
)";
}

// FOLIORA_NAME and FOLIORA_VERSION are joined by string literal concatenation, so both must expand
// to string literals.
std::string startVersionText() { return FOLIORA_NAME " " FOLIORA_VERSION; }
