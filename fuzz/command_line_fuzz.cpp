// Reads arbitrary arguments (NUL-separated) as foliora-print's command line and checks the
// outcome: either one line of usage error, or a request with exactly one book, no option
// value that looks like an option, no option twice, a paper of the list, and the options only
// with the mode they belong to (a paper and a gutter go with --list and --page to measure
// wrapped rows).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "fuzz/input.h"
#include "fuzz/property.h"

using fuzz::require;

// Arguments are split at each NUL, so two NULs in a row give an empty argument, while a trailing
// NUL adds none.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> args = fuzz::piecesOf(fuzz::textOf(data, size), '\0');

  const auto parsed = cli::parseCommandLine(args);
  // Matches whole arguments only, so "--page=3" does not count as --page being given.
  const auto given = [&](std::string_view arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
  };
  // Only two rules bind a usage error: it carries a message, and the first argument is not --help
  // or -h.
  if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
    require(!error->message.empty(), "a usage error says what is wrong");
    require(args.empty() || (args[0] != "--help" && args[0] != "-h"),
            "--help first is never a usage error");
    return 0;
  }

  using Mode = cli::CommandLine::Mode;
  const cli::CommandLine& line = std::get<cli::CommandLine>(parsed);
  // Help and version end the check early, so no other field is examined in those modes.
  if (line.mode == Mode::Help) {
    require(given("--help") || given("-h"), "help is shown only when asked for");
    return 0;
  }
  if (line.mode == Mode::Version) {
    require(given("--version"), "the version is shown only when asked for");
    return 0;
  }
  // A test sheet replaces the book, so the path must be empty and the mode one that makes a
  // booklet.
  if (line.testSheet) {
    require(given("--test-sheet"), "a test sheet only when asked for");
    require(line.bookPath.empty(), "a test sheet takes no book");
    require(line.mode == Mode::Print || (line.mode == Mode::Pdf && given("--pdf")),
            "a test sheet is printed, or saved when --pdf is given");
    return 0;
  }
  require(!line.bookPath.empty() && given(line.bookPath), "the book is one of the arguments");
  // A lone "-" may still be the book, since only longer arguments that start with - are excluded.
  require(line.bookPath.size() == 1 || line.bookPath.front() != '-',
          "an option is never taken for the book");
  // An empty value passes, so this binds only fields that were set.
  for (const std::string* value : {&line.page, &line.pdfPath, &line.printer, &line.paper}) {
    require(!value->starts_with("--"), "an option's value never begins with --");
  }
  require(line.mode != Mode::Page || given("--page"), "--page mode only when asked for");
  require(line.mode != Mode::Pdf || given("--pdf"), "--pdf mode only when asked for");
  require(line.mode != Mode::List || given("--list"), "--list mode only when asked for");
  require(line.mode != Mode::Print || given("--print"), "--print mode only when asked for");
  // Pdf and Print are the booklet modes; List and Page are not.
  const bool booklet = line.mode == Mode::Pdf || line.mode == Mode::Print;
  require(booklet || (line.sides == booklet::Sides::All && !line.reversed),
          "--sides and --reverse only with a booklet");
  require(line.printer.empty() || line.mode == Mode::Print, "--printer only with --print");
  // With --print a paper is never accepted, and with --list or --page only alongside --wrap.
  require(line.paper.empty() || line.mode == Mode::Pdf || (line.wrap && !booklet),
          "--paper only with --pdf, or to measure wrapped rows for --list and --page");
  require(!line.wrap || given("--wrap"), "rows wrap only when asked for");
  // Outside a booklet the binding must be the default, or, when rows wrap, may differ only in
  // fields other than creep and marks.
  require(booklet || line.binding == booklet::Binding{} ||
              (line.wrap && line.binding.creepMm == 0 && !line.binding.marks),
          "a binding only with a booklet, but for a gutter that wrapped rows are measured with");
  require(line.sheetsPerSignature >= 0 && line.sheetsPerSignature <= 1000,
          "the sheets per signature are from 0 to 1000");
  // Without the option the count is zero; any other count needs the option.
  require(line.sheetsPerSignature == 0 || given("--sheets-per-signature"),
          "signatures only when asked for");
  require(line.mode != Mode::List || !given("--sheets-per-signature"),
          "--list lays the book out without signatures");
  // The bound edge stays Left unless a booklet mode is chosen and --binding appears.
  require(line.binding.boundEdge == booklet::BoundEdge::Left || (booklet && given("--binding")),
          "a book bound on the right only when asked for, and only as a booklet");
  const std::string_view papers[] = {"A3",     "A4",    "A5",      "B5",
                                     "Letter", "Legal", "Tabloid", "Executive"};
  // The match is exact and case-sensitive: "a4" or "letter" is not in the list.
  require(line.paper.empty() ||
              std::find(std::begin(papers), std::end(papers), line.paper) != std::end(papers),
          "--paper is one of the listed sizes, by its own name");
  // Every argument that begins with -- is an option: a value never does.
  for (const std::string& arg : args) {
    // Reached only without a usage error, so any argument starting with -- that appears twice,
    // such as two "--list", must have failed to parse.
    require(!arg.starts_with("--") || std::count(args.begin(), args.end(), arg) == 1,
            "an option given twice is a usage error");
  }
  return 0;
}
