/*
 * Turns foliora-print's arguments into a CommandLine or a UsageError, and supplies the help and
 * version texts. A static table pairs each option's name with the kind of value it takes, the run
 * mode it selects if any, and a function that stores the value or says why it is refused.
 * parseCommandLine walks the arguments once, looking each one up in that table and refusing
 * repeats and a second mode. It then checks which options go together, in a fixed order, so the
 * first conflict found is the one reported.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <functional>
#include <optional>
#include <set>
#include <string_view>

#include "booklet/print_choice.h"
#include "booklet/signatures.h"

namespace cli {

// Returned as one raw string literal, so the usage lines and descriptions print exactly as laid
// out, newlines included. Nothing ties this text to the option table below, so an option added
// there has to be described here by hand.
std::string helpText() {
  return R"(Usage: foliora-print BOOK --list [--wrap [--paper SIZE] [--gutter MM]]
       foliora-print BOOK --page P [--sheets-per-signature S]
                     [--wrap [--paper SIZE] [--gutter MM]]
       foliora-print BOOK --pdf OUT.pdf [--paper SIZE] [--sides fronts|backs] [--reverse]
                     [--sheets-per-signature S] [--sheets 3-7] [--turn-backs yes|no]
                     [--gutter MM] [--creep MM] [--marks] [--wrap]
                     [--binding left|right]
       foliora-print BOOK --print [--printer NAME] [--sides fronts|backs] [--reverse]
                     [--sheets-per-signature S] [--sheets 3-7] [--copies N]
                     [--flip short|long] [--turn-backs yes|no]
                     [--gutter MM] [--creep MM] [--marks] [--wrap]
                     [--binding left|right]
       foliora-print --test-sheet [--print] [--printer NAME] [--sides fronts|backs]
                     [--reverse] [--flip short|long] [--turn-backs yes|no]
       foliora-print --test-sheet --pdf OUT.pdf [--paper SIZE] [--turn-backs yes|no]
       foliora-print --help
       foliora-print --version

Lays a plain text file out as a folded booklet: pages of 36 rows (a two-row
header and 34 text lines), padded with blank pages to whole sheets of four.
In the book file, a line that begins with "#" is a comment, and one that
begins with "#" and ends in "NP" (in either case) starts a new page. The
first line of the file is always text. The book must be a regular file of at
most 1 GiB (1073741824 bytes); a BOOK of "-" is read from standard input,
which is kept aside in a temporary file (with the same limit) first.

  --list     Write every row of the laid-out book, one per line.
  --page P   Write the sheet side that holds page P, a whole number from 1:
             36 lines, each the row of the left-hand page, a tab, and the row
             of the right-hand page. A page past the last one shows page 1, as
             in the window.
  --pdf OUT.pdf
             Write the whole booklet to a PDF file: one landscape page for each
             sheet side, in print order (the sheet sides of pages 1, 2, 3, ...;
             with signatures, those of each signature in turn). Printed two-sided
             and flipped on the short edge, the stack folds in the middle into
             the booklet. A file already named OUT.pdf is replaced only when it
             is empty or a PDF, and never when it is the book; a FIFO or a
             device is written into, not replaced. An OUT.pdf of "-" is
             standard output, which must not be a terminal.
  --paper SIZE
             The paper of the PDF: A3, A4 (the default), A5, B5 (ISO, 176 by
             250 mm), Letter, Legal, Tabloid or Executive, in any letter case.
  --print    Send that same document to the default printer as one job, printed
             on both sides of each sheet. --printer NAME prints on another
             printer. A booklet's sheet must be turned on its short edge between
             its sides: where the printer offers that, the job asks for it; where
             it turns sheets on the long edge only, the job asks for that, and
             every back side is turned upside down in the document, so the
             folded stack reads in order all the same. A printer that cannot
             print on both sides is refused, before anything is sent, with the
             two passes of --sides to print instead.
  --flip short|long
             With --print: ask the printer to turn the sheets on this edge,
             whatever it says it offers (some drivers announce one edge and
             turn the sheets on the other).
  --turn-backs yes|no
             With --print or --pdf: turn every back side upside down in the
             document, or not (some drivers turn the backs themselves). The
             default is yes with the long edge and no with the short one; a PDF
             is not turned unless asked, for a printer that turns sheets on the
             long edge.
  --sides fronts|backs
             Print only the fronts of the sheets, or only their backs. This is
             for printers that cannot print on both sides:
               1. foliora-print BOOK --print --sides fronts
               2. Take the printed sheets out without changing their order, turn
                  the whole stack over by flipping it top edge to bottom edge
                  (the short edge), and put it back in the paper tray.
               3. foliora-print BOOK --print --sides backs
             A printer that lays its sheets face up prints the backs last one
             first: put its stack back without turning it over, turned round
             so that its other short edge goes in first. If the backs come out
             matched to the wrong fronts, your printer stacks its pages the
             other way: print the backs with --reverse.
             With --sheets-per-signature the two passes are the same: they
             print the whole stack, signature after signature.
  --reverse  Print the chosen sheet sides last one first.
  --test-sheet
             Print one sheet in place of a book, both sides, with the settings
             given: on each page an arrow to the top of the page, its page
             number and whether it is the front or the back, and the fold line.
             Fold it: where the back's arrows point down while the front's point
             up, change --turn-backs (or --flip). With --sides it prints the
             fronts or the backs of two sheets, so that the order of the backs
             pass shows too. --print is the default; --pdf writes it to a file.
  --copies N With --print: print N copies (1 to 999), each a whole booklet in
             order.
  --sheets 3-7
             Print only sheets 3 to 7 (or --sheets 5, sheet 5 alone), both
             sides of each. Sheets are counted in print order: sheet 1 holds
             the first two sheet sides, sheet 2 the next two, and so on.
  --sheets-per-signature S
             Fold a thick book as signatures: booklets of S sheets (4S pages)
             each, cut from page 1 on, the last one taking the pages that are
             left. S is a whole number from 0 to 1000; 0, the default, makes the
             whole book one booklet. It changes which pages share a sheet side
             (--page) and the order of --pdf and --print, never --list. The
             printed stack holds the signatures one after the other, the first
             signature's sheets first: take S sheets at a time, fold each group
             in the middle as a booklet, and lay the folded booklets on one
             another in order. A booklet of more than 20 sheets does not fold
             flat; when one would be that thick, a suggestion is said on standard
             error and the output stays as asked.
             For example, a book of 100 pages with --sheets-per-signature 5
             makes 5 signatures of 20 pages (5 sheets) each:
               sheet 1, signature 1:  front pages 20 and 1,   back 2 and 19
               sheet 6, signature 2:  front pages 40 and 21,  back 22 and 39
             Without the option the book is one booklet of 25 sheets, and
             sheet 1 holds pages 100 and 1 on its front, 2 and 99 on its back.
  --gutter MM
             Widen the inner margin of every page, by the fold, by MM
             millimetres (0 by default), for a binding that takes room there.
  --creep MM In a thick signature the inner sheets stick out at the fore-edge
             once folded. Move the pages of the innermost sheet of each
             signature MM millimetres toward the fold, and those of the sheets
             between in proportion (none for the outermost). A gutter or a
             creep too large for the paper is refused, naming the largest that
             fits.
  --marks    Draw short dashed fold lines in the top and bottom margins, and
             on the front of each signature's outermost sheet a black mark on
             the fold, one mark lower for each signature: a stack of folded
             signatures in order shows them as a diagonal on its spine.
  --wrap     Lay a line too wide for its page out on as many rows as it
             needs, in every mode: each row ends after the last space that
             fits, else after the last character (with its marks) that fits,
             and each row that carries a line on begins with a hooked arrow
             (U+21AA). Rows are measured as they print, in the fonts installed,
             on the paper and gutter given (--paper and --gutter go with --list
             and --page too, A4 by default), so the page count depends on the
             fonts. Without it a line is one row, cut at its column's edge.
  --binding left|right
             The edge the book is bound on: left (the default) or right, for
             a book in Hebrew, Arabic or another right-to-left script. Bound on
             the right, the two pages of every sheet side change places (sheet
             1 holds page 1 on the left of its front and the last page on the
             right), so that the folded stack opens from the right and reads
             in order.
  --help     Show this text.
  --version  Show the program's name and version.

Each option may be given once.

Each page stands in its own half of the sheet; on paper whose half cannot
hold a page (A5), the sheet side is scaled down until it can. A tab moves on
to the next multiple of eight columns. Lines wider than their column are cut
at the column's edge (unless --wrap is given), and a character no installed font has
prints as a blank; how many of each there were is said on standard error.
Rows are set by the Unicode bidirectional algorithm, each line's direction
taken from its first letter: a line that begins right to left (Hebrew,
Arabic) stands at the right edge of its column.
The font chosen for the print is kept in ~/.cache/foliora (or in
$XDG_CACHE_HOME/foliora), so that a later run need not ask fontconfig for it
again; any change to the fonts installed or to fontconfig's settings drops
it, and the folder may be removed at any time.
When standard error is a terminal, a run longer than a second shows how far
it has come there.

Exit status: 0 on success, 1 when the book cannot be read, P is not a page
number, the output or the PDF cannot be written, no print scheduler answers
(within 10 s to connect, 60 s to answer each request), the printer is
unknown, refuses the job or cannot print both sides of a whole booklet, 2
when the arguments cannot be understood. A job for a paused printer is sent and waits in its queue; that is
said, with exit status 0. SIGTERM, SIGINT and SIGHUP stop a run even while it
waits for a reader: a print job is cancelled, a file left as it was, and the
run ends as the signal ends a program. A signal ignored when the run starts
(by nohup, say) stays ignored.
)";
}

// Adjacent string literals are joined at compile time, so FOLIORA_NAME and FOLIORA_VERSION must
// expand to string literals.
std::string versionText() { return "foliora-print (" FOLIORA_NAME ") " FOLIORA_VERSION; }

namespace {


// Joins the paper names in kPaperNames order with ", " between them and none before the first, for
// the --paper refusal message.
std::string paperList() {
  std::string list;
  for (const std::string_view paper : booklet::kPaperNames) {
    list += (list.empty() ? "" : ", ") + std::string(paper);
  }
  return list;
}

// Reads a length in millimetres: a number from 0 to 1000, digits with an optional decimal
// point.
std::optional<double> millimetres(const std::string& text) {
  // std::from_chars leaves value untouched on failure, and the result is judged by error and stop,
  // not by this zero.
  double value = 0;
  const char* end = text.data() + text.size();
  // With chars_format::fixed, no exponent is read: "2.5" reads 2.5, but "1e3" stops at 'e' and is
  // refused because stop is not end.
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // text.empty() is tested first so that front() is never read on an empty string. The sign test
  // turns away "-0", which from_chars would read as zero. The negated range test also refuses NaN
  // and infinity, which compare false with both bounds.
  if (text.empty() || text.front() == '-' || text.front() == '+' || error != std::errc() ||
      stop != end || !(value >= 0 && value <= 1000)) {
    return std::nullopt;
  }
  return value;
}

bool sameLetters(std::string_view a, std::string_view b) {
  // Strings of different lengths never match. Each byte is cast to unsigned char before
  // std::tolower, which is undefined for negative char values other than EOF.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// One option: its name, what its value is ("" for an option without one), and what it does
// to the request, or why its value is refused.
struct Option {
  // Matched exactly against a whole argument, so there are no abbreviations and no --name=value
  // forms.
  std::string_view name;
  // Empty for a flag. Otherwise it both marks that the next argument is taken as the value and
  // words the "must follow" message.
  std::string_view value;
  // Set only for --list, --page, --pdf and --print; parseCommandLine lets through just one option
  // that has a mode.
  std::optional<CommandLine::Mode> mode;  // the options that choose what the run does
  // Returns nothing on success, or the reason, which the parser prefixes with the option as typed.
  std::function<std::optional<std::string>(CommandLine&, const std::string&)> apply;
};

// An option whose value is a width in millimetres, kept in the binding.
Option widthOption(std::string_view name, double booklet::Binding::*width) {
  // The pointer to member picks which Binding field the parsed width goes into, so --gutter and
  // --creep share one parser and one message.
  return {name, "a width in millimetres", std::nullopt,
          [width](CommandLine& line, const std::string& text) -> std::optional<std::string> {
            const auto read = millimetres(text);
            if (!read) return "\"" + text + "\" is not a width in millimetres from 0 to 1000";
            line.binding.*width = *read;
            return {};
          }};
}

// The table is built on the first call as a function-local static, which C++ initialises once,
// even across threads. Lookup is a linear scan, and each name appears in it once.
const std::vector<Option>& options() {
  using Mode = CommandLine::Mode;
  using Result = std::optional<std::string>;
  static const std::vector<Option> table = {
      {"--list", "", Mode::List, [](CommandLine&, const std::string&) -> Result { return {}; }},
      {"--page", "a page number", Mode::Page,
       [](CommandLine& line, const std::string& page) -> Result {
         // Stored as typed; whether it is a page number is not checked here.
         line.page = page;
         return {};
       }},
      {"--pdf", "a file name", Mode::Pdf,
       [](CommandLine& line, const std::string& path) -> Result {
         // Only an empty argument is refused; "-" passes and is stored like any other name.
         if (path.empty()) return "the file name is empty";
         line.pdfPath = path;
         return {};
       }},
      {"--print", "", Mode::Print, [](CommandLine&, const std::string&) -> Result { return {}; }},
      {"--wrap", "", std::nullopt,
       [](CommandLine& line, const std::string&) -> Result {
         line.wrap = true;
         return {};
       }},
      {"--printer", "a name", std::nullopt,
       [](CommandLine& line, const std::string& name) -> Result {
         if (name.empty()) return "the printer name is empty";
         line.printer = name;
         return {};
       }},
      {"--paper", "a paper size", std::nullopt,
       [](CommandLine& line, const std::string& name) -> Result {
         // The case-insensitive match stores kPaperNames' own spelling, whatever case was typed.
         for (const std::string_view paper : booklet::kPaperNames) {
           if (sameLetters(name, paper)) {
             line.paper = paper;
             return {};
           }
         }
         return "\"" + name + "\" is not one of " + paperList();
       }},
      {"--sides", "fronts or backs", std::nullopt,
       [](CommandLine& line, const std::string& sides) -> Result {
         // Only these exact lower-case words are taken, so "Fronts" is refused, unlike paper
         // names.
         if (sides != "fronts" && sides != "backs") {
           return "\"" + sides + "\" is neither fronts nor backs";
         }
         line.sides = sides == "fronts" ? booklet::Sides::Fronts : booklet::Sides::Backs;
         return {};
       }},
      {"--reverse", "", std::nullopt,
       [](CommandLine& line, const std::string&) -> Result {
         line.reversed = true;
         return {};
       }},
      {"--copies", "a number of copies", std::nullopt,
       [](CommandLine& line, const std::string& text) -> Result {
         // The range of copies and the wording of its refusal come from booklet::parseCopies.
         const auto copies = booklet::parseCopies(text);
         if (const auto* bad = std::get_if<booklet::ChoiceError>(&copies)) return bad->message;
         line.copies = std::get<int>(copies);
         return {};
       }},
      {"--sheets", "a range of sheets", std::nullopt,
       [](CommandLine& line, const std::string& text) -> Result {
         // Whether the sheets are in the book is known once it is laid out.
         const auto range = booklet::parseSheetRange(text, LLONG_MAX);
         // The text is parsed against LLONG_MAX sheets only to catch malformed text. The raw text
         // is kept and parsed again against the book's real sheet count once it is laid out.
         if (const auto* bad = std::get_if<booklet::ChoiceError>(&range)) return bad->message;
         line.sheets = text;
         return {};
       }},
      {"--flip", "short or long", std::nullopt,
       [](CommandLine& line, const std::string& edge) -> Result {
         if (edge != "short" && edge != "long") return "\"" + edge + "\" is neither short nor long";
         line.flip = edge == "short" ? booklet::Edge::Short : booklet::Edge::Long;
         return {};
       }},
      {"--turn-backs", "yes or no", std::nullopt,
       [](CommandLine& line, const std::string& answer) -> Result {
         if (answer != "yes" && answer != "no") return "\"" + answer + "\" is neither yes nor no";
         // turnBacks is optional, so "no" stays distinct from not given; the checks after the loop
         // test whether it was given at all.
         line.turnBacks = answer == "yes";
         return {};
       }},
      {"--test-sheet", "", std::nullopt,
       [](CommandLine& line, const std::string&) -> Result {
         line.testSheet = true;
         return {};
       }},
      {"--sheets-per-signature", "a number of sheets", std::nullopt,
       [](CommandLine& line, const std::string& text) -> Result {
         // A whole number from 0 to the largest, in digits.
         int sheets = 0;
         const char* end = text.data() + text.size();
         // from_chars for int accepts a leading '-' but not '+', so "-0" needs the explicit test,
         // while "+5" fails as invalid. A value too large for int gives result_out_of_range. For
         // example, "5" and "05" both give 5, and "5x" stops at 'x' and is refused.
         const auto [stop, error] = std::from_chars(text.data(), end, sheets);
         if (text.empty() || text.front() == '-' || error != std::errc() || stop != end ||
             sheets > booklet::kMaxSheetsPerSignature) {
           return "\"" + text + "\" is not a whole number from 0 to " +
                  std::to_string(booklet::kMaxSheetsPerSignature);
         }
         line.sheetsPerSignature = sheets;
         // Recorded apart from the value because 0 is both the default and a valid choice, and the
         // --test-sheet and --list checks need to know it was typed.
         line.sheetsPerSignatureGiven = true;
         return {};
       }},
      widthOption("--gutter", &booklet::Binding::gutterMm),
      widthOption("--creep", &booklet::Binding::creepMm),
      {"--marks", "", std::nullopt,
       [](CommandLine& line, const std::string&) -> Result {
         line.binding.marks = true;
         return {};
       }},
      {"--binding", "left or right", std::nullopt,
       [](CommandLine& line, const std::string& edge) -> Result {
         if (edge != "left" && edge != "right") return "\"" + edge + "\" is neither left nor right";
         // Any word but "left" and "right" has already been refused, so only "right" needs testing
         // here.
         line.binding.boundEdge =
             edge == "right" ? booklet::BoundEdge::Right : booklet::BoundEdge::Left;
         return {};
       }},
  };
  return table;
}

}  // namespace

std::variant<CommandLine, UsageError> parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool modeGiven = false;
  // Holds string_views into the static table's names, which outlive this call.
  std::set<std::string_view> given;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // --help or -h ends parsing at once and returns a default-constructed CommandLine, discarding
    // the arguments already read. An earlier argument that was refused has already ended the loop
    // with its error.
    if (arg == "--help" || arg == "-h") return CommandLine{};
    // --version is handled before the table lookup like --help, so it takes no value and the
    // arguments after it are ignored.
    if (arg == "--version") {
      CommandLine version;
      version.mode = CommandLine::Mode::Version;
      return version;
    }
    const auto option = std::find_if(options().begin(), options().end(),
                                     [&](const Option& o) { return o.name == arg; });
    if (option == options().end()) {
      // "-" alone is standard input, a book like any other.
      if (arg.size() > 1 && arg.front() == '-') return UsageError{arg + ": unknown option"};
      // A second bare word is refused, so a stray word after a flag such as --list is reported as
      // a second book.
      if (!line.bookPath.empty()) return UsageError{arg + ": only one book file may be given"};
      line.bookPath = arg;
      continue;
    }
    // A repeat is refused before its value is read, so "--copies 2 --copies" names the repeat, not
    // the missing value.
    if (!given.insert(option->name).second) return UsageError{arg + ": given twice"};
    std::string value;
    if (!option->value.empty()) {
      // An option in the value's place means the value was left out ("--pdf --list"),
      // never a file named like an option.
      if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
        // Only a leading "--" counts as a missing value, so "-" after --pdf is taken as standard
        // output. "--pdf" as the last argument gives "--pdf: a file name must follow".
        return UsageError{arg + ": " + std::string(option->value) + " must follow"};
      }
      value = args[++i];
    }
    if (option->mode) {
      // Modes are checked here rather than through given, because --list and --pdf have different
      // names yet only one of them may choose the run.
      if (modeGiven) {
        return UsageError{arg + ": only one of --list, --page, --pdf and --print may be given"};
      }
      line.mode = *option->mode;
      modeGiven = true;
    }
    // The first refusal ends parsing; for example, a refused --copies reports "--copies: "
    // followed by parseCopies' message.
    if (auto refused = option->apply(line, value)) return UsageError{arg + ": " + *refused};
  }
  // These checks run before the missing-book check because --test-sheet takes no book. modeGiven
  // is set at the end of the block so that the missing-mode check passes even when the mode was
  // defaulted here.
  if (line.testSheet) {
    if (!line.bookPath.empty()) return UsageError{"--test-sheet takes no book file"};
    if (line.wrap) return UsageError{"--wrap goes with a book, not --test-sheet"};
    // Without a mode option, --test-sheet prints; with --list or --page, the next test refuses it.
    if (!modeGiven) line.mode = CommandLine::Mode::Print;
    if (line.mode != CommandLine::Mode::Print && line.mode != CommandLine::Mode::Pdf) {
      return UsageError{"--test-sheet goes with --print or --pdf"};
    }
    // The binding is compared whole against its default, so --gutter, --creep, --marks and
    // --binding are found by the values they set rather than by whether they were typed.
    if (!line.sheets.empty() || line.sheetsPerSignatureGiven ||
        line.binding != booklet::Binding{}) {
      return UsageError{
          "--sheets, --sheets-per-signature, --gutter, --creep, --marks and --binding go with a "
          "book, not --test-sheet"};
    }
    modeGiven = true;
  }
  // Checked before the mode, so with neither a book nor a mode the missing book is what is
  // reported.
  if (line.bookPath.empty() && !line.testSheet) return UsageError{"no book file given"};
  if (!modeGiven)
    return UsageError{line.bookPath + ": say --list, --page P, --pdf OUT.pdf or --print"};
  // --pdf and --print lay out sheets, while --list and --page only write text; a test sheet always
  // falls in the first group.
  const bool printsBooklet =
      line.mode == CommandLine::Mode::Pdf || line.mode == CommandLine::Mode::Print;
  if (!printsBooklet && (line.sides != booklet::Sides::All || line.reversed)) {
    return UsageError{"--sides and --reverse go with --pdf or --print"};
  }
  if (!printsBooklet && !line.sheets.empty())
    return UsageError{"--sheets goes with --pdf or --print"};
  // Wrapped rows are measured on a paper and a gutter, which the text modes take too.
  const booklet::Binding measuredOnly{line.binding.gutterMm, 0, false};
  // measuredOnly keeps only the gutter from the given binding. In a text mode, --wrap with a lone
  // --gutter passes, since wrapped rows are measured with the gutter. For example, "BOOK --list
  // --wrap --gutter 5" passes, "BOOK --list --gutter 5" gets the --gutter message, and "BOOK
  // --list --marks" gets the longer one.
  if (!printsBooklet && line.binding != booklet::Binding{} &&
      !(line.wrap && line.binding == measuredOnly)) {
    return UsageError{line.binding == measuredOnly
                          ? "--gutter goes with --pdf, --print or --wrap"
                          : "--gutter, --creep, --marks and --binding go with --pdf or --print"};
  }
  // Only a count other than 1 is caught, so --copies 1 outside --print goes unremarked.
  if (line.mode != CommandLine::Mode::Print && line.copies != 1) {
    return UsageError{"--copies goes with --print"};
  }
  // --list ignores signatures, so the option is refused there; --page takes it, since it changes
  // which pages share a sheet side.
  if (line.mode == CommandLine::Mode::List && line.sheetsPerSignatureGiven) {
    return UsageError{"--sheets-per-signature goes with --page, --pdf or --print"};
  }
  if (line.mode != CommandLine::Mode::Print && !line.printer.empty()) {
    return UsageError{"--printer goes with --print"};
  }
  // --paper is allowed with --pdf, and with --list or --page when --wrap measures rows on that
  // paper. With --print it is refused, since the printer's own paper is used.
  if (line.mode != CommandLine::Mode::Pdf && !line.paper.empty() &&
      !(line.wrap && !printsBooklet)) {
    // A printer prints on its own paper; rows wrap on the paper given.
    return UsageError{printsBooklet ? "--paper goes with --pdf"
                                    : "--paper goes with --pdf or --wrap"};
  }
  if (line.mode != CommandLine::Mode::Print && line.flip) {
    return UsageError{"--flip goes with --print"};
  }
  // Tests whether the option was given, so --turn-backs no is refused outside --pdf and --print as
  // well.
  if (!printsBooklet && line.turnBacks)
    return UsageError{"--turn-backs goes with --pdf or --print"};
  // Passes of fronts or backs turn no sheet in the printer.
  if (line.sides != booklet::Sides::All && (line.flip || line.turnBacks)) {
    // This check comes after the mode checks, so --flip with --pdf and --sides reports the mode
    // conflict first.
    return UsageError{"--flip and --turn-backs go with both sides printed at once, not --sides"};
  }
  // Reached only when every check passes; the values not given keep CommandLine's defaults.
  return line;
}

}  // namespace cli
