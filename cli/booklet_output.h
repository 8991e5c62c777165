#pragma once

#include <memory>
#include <ostream>

#include "booklet/row_wrap.h"
#include "cli/command_line.h"

namespace cli {

// Runs a --pdf or --print request; returns the exit status. Messages go to err.
int runBookletRequest(const CommandLine& request, std::ostream& err);

// Measures rows for --list and --page with --wrap, as --pdf prints them on the request's
// paper (A4 unless --paper says) and gutter; says why on err and returns nothing when the
// paper or the gutter is refused.
std::shared_ptr<const booklet::RowMeasure> textRowMeasure(const CommandLine& request,
                                                          std::ostream& err);

}  // namespace cli
