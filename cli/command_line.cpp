#include "cli/command_line.h"

#include <optional>

namespace cli {

std::string helpText() {
  return R"(Usage: foliora-print BOOK --list
       foliora-print BOOK --page P
       foliora-print --help

Lays a plain text file out as a folded booklet: pages of 36 rows (a two-row
header and 34 text lines), padded with blank pages to whole sheets of four.
In the book file, a line that begins with "#" is a comment, and one that
begins with "#" and ends in "NP" (in either case) starts a new page. The
first line of the file is always text.

  --list     Write every row of the laid-out book, one per line.
  --page P   Write the sheet side that holds page P: 36 lines, each the row
             of the left-hand page, a tab, and the row of the right-hand page.
             A page past the last one shows page 1, as in the window.
  --help     Show this text.

Exit status: 0 on success, 1 when the book cannot be read or P is not a
page number, 2 when the arguments cannot be understood.
)";
}

std::variant<CommandLine, UsageError> parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool modeGiven = false;
  const auto setMode = [&](CommandLine::Mode mode, const std::string& option)
      -> std::optional<UsageError> {
    if (modeGiven) return UsageError{option + ": only one of --list and --page may be given"};
    line.mode = mode;
    modeGiven = true;
    return std::nullopt;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      return CommandLine{};
    } else if (arg == "--list") {
      if (auto error = setMode(CommandLine::Mode::List, arg)) return *error;
    } else if (arg == "--page") {
      if (i + 1 >= args.size()) return UsageError{"--page: a page number must follow"};
      if (auto error = setMode(CommandLine::Mode::Page, arg)) return *error;
      line.page = args[++i];
    } else if (arg.size() > 1 && arg.front() == '-') {
      return UsageError{arg + ": unknown option"};
    } else if (!line.bookPath.empty()) {
      return UsageError{arg + ": only one book file may be given"};
    } else {
      line.bookPath = arg;
    }
  }
  if (line.bookPath.empty()) return UsageError{"no book file given"};
  if (!modeGiven) return UsageError{line.bookPath + ": say --list or --page P"};
  return line;
}

}  // namespace cli
