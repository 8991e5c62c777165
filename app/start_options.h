#pragma once

#include <string>
#include <vector>

// What one start of foliora is asked to do: open the window (on a book, when one is named),
// or print its usage or version and stop.
struct StartOptions {
  enum class Action { OpenWindow, ShowHelp, ShowVersion, Refuse };
  Action action = Action::OpenWindow;
  std::string book;   // the book to open, as given; empty for none
  std::string error;  // why the arguments were refused, one line
};

// Reads the arguments that follow the program name (the toolkit's own already taken out).
StartOptions parseStartOptions(const std::vector<std::string>& args);

// Returns the text --help prints.
std::string startUsageText();

// Returns the line --version prints: the program's name and version.
std::string startVersionText();
