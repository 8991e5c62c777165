#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace cli {

// Runs a --list, --page or --help request; returns the exit status. Messages go to err.
int runTextRequest(const CommandLine& request, std::ostream& out, std::ostream& err);

}  // namespace cli
