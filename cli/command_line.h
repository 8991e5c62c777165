#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "booklet/duplex.h"
#include "booklet/print_order.h"

namespace cli {

// The name that stands for standard input as the book, and for standard output as the PDF.
inline constexpr std::string_view kStandardStream = "-";

// What one run of foliora-print is asked to do.
struct CommandLine {
  enum class Mode { Help, Version, List, Page, Pdf, Print };
  Mode mode = Mode::Help;
  std::string bookPath;
  std::string page;     // --page
  std::string pdfPath;  // --pdf
  std::string printer;  // --printer; the default printer when empty
  std::string paper;    // --paper; A4 for a PDF, the printer's own for --print
  booklet::Sides sides = booklet::Sides::All;
  bool reversed = false;
  int copies = 1;              // --copies
  std::string sheets;          // --sheets, read against the book once it is laid out
  int sheetsPerSignature = 0;  // --sheets-per-signature; 0 folds the book as one booklet
  bool sheetsPerSignatureGiven = false;
  booklet::Binding binding;           // --gutter, --creep, --marks and --binding
  std::optional<booklet::Edge> flip;  // --flip; the printer's offer decides when absent
  std::optional<bool> turnBacks;      // --turn-backs; follows the edge when absent
  bool testSheet = false;             // --test-sheet: a test sheet in place of a book
  bool wrap = false;                  // --wrap: a long line takes as many rows as it needs
};

// An argument that cannot be understood; the message is one line for standard error.
struct UsageError {
  std::string message;
};

// Reads the arguments that follow the program name.
std::variant<CommandLine, UsageError> parseCommandLine(const std::vector<std::string>& args);

// Returns the text --help prints.
std::string helpText();

// Returns the line --version prints: the program's name, its package's and the version.
std::string versionText();

}  // namespace cli
