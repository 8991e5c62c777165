#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/text_output.h"

#ifndef FOLIORA_TEXT_ONLY
#include "cli/booklet_output.h"
#endif

int main(int argc, char* argv[]) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = cli::parseCommandLine(args);
  if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
    std::cerr << "foliora-print: " << error->message << " (see foliora-print --help)\n";
    return 2;
  }
  const auto& request = std::get<cli::CommandLine>(parsed);
  if (request.mode != cli::CommandLine::Mode::Pdf &&
      request.mode != cli::CommandLine::Mode::Print) {
    return cli::runTextRequest(request, std::cout, std::cerr);
  }

#ifdef FOLIORA_TEXT_ONLY
  std::cerr << "foliora-print: this build lays books out but cannot print them\n";
  return 1;
#else
  return cli::runBookletRequest(request, std::cerr);
#endif
}
