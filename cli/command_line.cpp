#include "cli/command_line.h"

#include <climits>
#include <optional>

#include "booklet/print_choice.h"

namespace cli {

std::string helpText() {
  return R"(Usage: foliora-print BOOK --list
       foliora-print BOOK --page P
       foliora-print BOOK --pdf OUT.pdf [--paper SIZE] [--sheets 3-7]
                     [--sides fronts|backs] [--reverse]
       foliora-print BOOK --print [--printer NAME] [--copies N] [--sheets 3-7]
                     [--sides fronts|backs] [--reverse]
       foliora-print --help

Lays a plain text file out as a folded booklet: pages of 36 rows (a two-row
header and 34 text lines), padded with blank pages to whole sheets of four.
In the book file, a line that begins with "#" is a comment, and one that
begins with "#" and ends in "NP" (in either case) starts a new page. The
first line of the file is always text. The book must be a regular file of at
most 1 GiB (1073741824 bytes).

  --list     Write every row of the laid-out book, one per line.
  --page P   Write the sheet side that holds page P: 36 lines, each the row
             of the left-hand page, a tab, and the row of the right-hand page.
             A page past the last one shows page 1, as in the window.
  --pdf OUT.pdf
             Write the whole booklet to a PDF file: one landscape page for each
             sheet side, in print order (the sheet sides of pages 1, 2, 3, ...).
             Printed two-sided and flipped on the short edge, the stack folds in
             the middle into the booklet. The paper is A4 unless --paper names
             another size (Letter, Legal, A5, ...). A file already named OUT.pdf
             is replaced only when it is empty or a PDF, and never when it is
             the book; a FIFO or a device is written into, not replaced.
  --print    Send that same document to the default printer as one job, asking
             for two-sided printing flipped on the short edge where the printer
             offers it. --printer NAME prints on another printer.
  --sides fronts|backs
             Print only the fronts of the sheets, or only their backs. This is
             for printers that cannot print on both sides:
               1. foliora-print BOOK --print --sides fronts
               2. Take the printed sheets out without changing their order, turn
                  the whole stack over by flipping it top edge to bottom edge
                  (the short edge), and put it back in the paper tray.
               3. foliora-print BOOK --print --sides backs
             If the backs come out matched to the wrong fronts, your printer
             stacks its pages the other way: print the backs with --reverse.
  --reverse  Print the chosen sheet sides last one first.
  --copies N With --print: print N copies (1 to 999), each a whole booklet in
             order.
  --sheets 3-7
             Print only sheets 3 to 7 (or --sheets 5, sheet 5 alone), both
             sides of each. Sheets are counted in print order: sheet 1 holds
             the first two sheet sides, sheet 2 the next two, and so on.
  --help     Show this text.

A tab moves on to the next multiple of eight columns. Lines wider than their
column are cut at the column's edge, and a character no installed font has
prints as a blank; how many of each there were is said on standard error.
Right-to-left text prints in the order it was typed, left to right.
When standard error is a terminal, a run longer than a second shows how far
it has come there.

Exit status: 0 on success, 1 when the book cannot be read, P is not a page
number, the output or the PDF cannot be written, no print scheduler answers,
the printer is unknown or refuses the job, 2 when the arguments cannot be
understood. A job for a paused printer is sent and waits in its queue; that is
said, with exit status 0.
)";
}

std::variant<CommandLine, UsageError> parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool modeGiven = false;
  const auto setMode = [&](CommandLine::Mode mode,
                           const std::string& option) -> std::optional<UsageError> {
    if (modeGiven) {
      return UsageError{option + ": only one of --list, --page, --pdf and --print may be given"};
    }
    line.mode = mode;
    modeGiven = true;
    return std::nullopt;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Reads the value that must follow an option. An option in its place means the value
    // was left out ("--pdf --list"), never a file named like an option.
    const auto value = [&](const char* what) -> std::variant<std::string, UsageError> {
      if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
        return UsageError{arg + ": " + what + " must follow"};
      }
      return args[++i];
    };
    std::optional<UsageError> error;
    std::variant<std::string, UsageError> given;

    if (arg == "--help" || arg == "-h") {
      return CommandLine{};
    } else if (arg == "--list") {
      error = setMode(CommandLine::Mode::List, arg);
    } else if (arg == "--print") {
      error = setMode(CommandLine::Mode::Print, arg);
    } else if (arg == "--reverse") {
      line.reversed = true;
    } else if (arg == "--page" || arg == "--pdf" || arg == "--printer" || arg == "--paper" ||
               arg == "--sides" || arg == "--copies" || arg == "--sheets") {
      given = value(arg == "--page"     ? "a page number"
                    : arg == "--pdf"    ? "a file name"
                    : arg == "--sides"  ? "fronts or backs"
                    : arg == "--copies" ? "a number of copies"
                    : arg == "--sheets" ? "a range of sheets"
                                        : "a name");
      if (auto* bad = std::get_if<UsageError>(&given)) return *bad;
      const std::string& text = std::get<std::string>(given);
      if (arg == "--page") {
        error = setMode(CommandLine::Mode::Page, arg);
        line.page = text;
      } else if (arg == "--pdf") {
        error = setMode(CommandLine::Mode::Pdf, arg);
        line.pdfPath = text;
      } else if (arg == "--printer") {
        line.printer = text;
      } else if (arg == "--paper") {
        line.paper = text;
      } else if (arg == "--copies") {
        const auto copies = booklet::parseCopies(text);
        if (const auto* bad = std::get_if<booklet::ChoiceError>(&copies)) {
          return UsageError{"--copies: " + bad->message};
        }
        line.copies = std::get<int>(copies);
      } else if (arg == "--sheets") {
        // Whether the sheets are in the book is known once it is laid out.
        const auto range = booklet::parseSheetRange(text, LLONG_MAX);
        if (const auto* bad = std::get_if<booklet::ChoiceError>(&range)) {
          return UsageError{"--sheets: " + bad->message};
        }
        line.sheets = text;
      } else if (text == "fronts" || text == "backs" || text == "all") {
        line.sides = text == "fronts"  ? CommandLine::Sides::Fronts
                     : text == "backs" ? CommandLine::Sides::Backs
                                       : CommandLine::Sides::All;
      } else {
        return UsageError{"--sides: \"" + text + "\" is neither fronts nor backs"};
      }
    } else if (arg.size() > 1 && arg.front() == '-') {
      return UsageError{arg + ": unknown option"};
    } else if (!line.bookPath.empty()) {
      return UsageError{arg + ": only one book file may be given"};
    } else {
      line.bookPath = arg;
    }
    if (error) return *error;
  }
  if (line.bookPath.empty()) return UsageError{"no book file given"};
  if (!modeGiven)
    return UsageError{line.bookPath + ": say --list, --page P, --pdf OUT.pdf or --print"};
  const bool printsBooklet =
      line.mode == CommandLine::Mode::Pdf || line.mode == CommandLine::Mode::Print;
  if (!printsBooklet && (line.sides != CommandLine::Sides::All || line.reversed)) {
    return UsageError{"--sides and --reverse go with --pdf or --print"};
  }
  if (!printsBooklet && !line.sheets.empty()) return UsageError{"--sheets goes with --pdf or --print"};
  if (line.mode != CommandLine::Mode::Print && line.copies != 1) {
    return UsageError{"--copies goes with --print"};
  }
  if (line.mode != CommandLine::Mode::Print && !line.printer.empty()) {
    return UsageError{"--printer goes with --print"};
  }
  if (line.mode != CommandLine::Mode::Pdf && !line.paper.empty()) {
    return UsageError{"--paper goes with --pdf"};
  }
  return line;
}

}  // namespace cli
