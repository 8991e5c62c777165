#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/text_output.h"

int main(int argc, char* argv[]) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = cli::parseCommandLine(args);
  if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
    std::cerr << "foliora-print: " << error->message << " (see foliora-print --help)\n";
    return 2;
  }
  return cli::runTextRequest(std::get<cli::CommandLine>(parsed), std::cout, std::cerr);
}
