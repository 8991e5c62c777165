#pragma once

#include <memory>
#include <ostream>

#include "booklet/book.h"
#include "cli/command_line.h"
#include "cli/standard_input.h"

namespace cli {

// Lays the request's book out in the request's signatures; when it cannot be read, says why
// on err and returns false. A book from standard input is kept in input, which must last as
// long as the book: its pages are read from there when they are asked for.
bool loadRequestedBook(const CommandLine& request, SpooledInput& input, booklet::Book& book,
                       std::ostream& err);

// Runs a --list, --page or --help request; returns the exit status. Messages go to err.
// With a measure of rows, long lines wrap (--wrap).
int runTextRequest(const CommandLine& request, std::ostream& out, std::ostream& err,
                   std::shared_ptr<const booklet::RowMeasure> measure = nullptr);

}  // namespace cli
