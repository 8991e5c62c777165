#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "booklet/duplex.h"
#include "booklet/print_order.h"
#include "cli/command_line.h"
#include "printing/page_area.h"

namespace printing {
class PdfFileSink;
class PrintQueue;
}

namespace cli {

// Opens the file --pdf names (standard output for "-") by the writer's rules and says what
// its opening noticed; says why and returns nothing when it cannot be written.
std::unique_ptr<printing::PdfFileSink> openPdfFile(const CommandLine& request, std::ostream& err);

// Refuses a whole booklet on a printer that prints one side only, with the two passes to
// run instead.
std::string twoPassAdvice(const CommandLine& request, const std::string& printer,
                          booklet::Stacking stacking);

// Prints a test sheet on the queue (or into the PDF on `paper` when there is no queue) with
// the settings chosen; returns the exit status. Messages go to err.
int runTestSheet(const CommandLine& request, booklet::Sides sides, bool reversed,
                 const std::shared_ptr<printing::PrintQueue>& queue,
                 const std::optional<booklet::Duplex>& duplex,
                 const std::optional<printing::PageArea>& paper, std::ostream& err);

}  // namespace cli
