#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace cli {

// Runs a --pdf or --print request; returns the exit status. Messages go to err.
int runBookletRequest(const CommandLine& request, std::ostream& err);

}  // namespace cli
