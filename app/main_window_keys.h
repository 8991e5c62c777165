#pragma once

// The keys of the main window's commands, by the object name of the menu entry or button
// they act as. A command may have two keys; each tooltip names its keys after its own text.
struct CommandKeys {
  const char* command;
  const char* key;          // in the portable spelling: "Ctrl+O"
  const char* other = nullptr;  // a second key, where there is one
};

inline constexpr CommandKeys kMainWindowKeys[] = {
    {"mnuLoadTextFile", "Ctrl+O"},
    {"mnuPrintPages", "Ctrl+P"},
    {"mnuPrintBooklet", "Ctrl+Shift+P"},
    {"mnuEditPages", "Ctrl+E"},
    {"mnuHelp", "F1"},
    {"mnuQuit", "Ctrl+Q"},
    {"cmdNextPage", "Ctrl+PgDown", "Alt+Right"},
    {"cmdPreviousPage", "Ctrl+PgUp", "Alt+Left"},
};
