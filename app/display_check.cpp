/*
 * A window can open when any of three environment variables holds a non-empty value.
 */
#include "app/display_check.h"

#include <cstdlib>

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return value && *value;
}

}  // namespace

bool displayAvailable() {
  return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

const char* noDisplayMessage() {
  return "foliora: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)\n";
}
