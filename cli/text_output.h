#pragma once

#include <ostream>

#include "booklet/book.h"
#include "cli/command_line.h"

namespace cli {

// Lays the request's book out in the request's signatures; when it cannot be read, says why
// on err and returns false.
bool loadRequestedBook(const CommandLine& request, booklet::Book& book, std::ostream& err);

// Runs a --list, --page or --help request; returns the exit status. Messages go to err.
int runTextRequest(const CommandLine& request, std::ostream& out, std::ostream& err);

}  // namespace cli
