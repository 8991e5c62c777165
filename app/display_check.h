#pragma once

// Tells whether the windowing system has a display to show windows on.
bool displayAvailable();

// The one line that says there is no display to open a window on.
const char* noDisplayMessage();
