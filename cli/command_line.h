#pragma once

#include <string>
#include <variant>
#include <vector>

namespace cli {

// What one run of foliora-print is asked to do.
struct CommandLine {
  enum class Mode { Help, List, Page };
  Mode mode = Mode::Help;
  std::string bookPath;
  std::string page;
};

// An argument that cannot be understood; the message is one line for standard error.
struct UsageError {
  std::string message;
};

// Reads the arguments that follow the program name.
std::variant<CommandLine, UsageError> parseCommandLine(const std::vector<std::string>& args);

// Returns the text --help prints.
std::string helpText();

}  // namespace cli
