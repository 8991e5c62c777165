#pragma once

#include <set>
#include <string>

// What fontconfig's choice of a font depends on, so that a choice kept from an earlier run
// (see TypefaceCache) can be checked against the system as it is now without fontconfig.
namespace printing::fontconfig_stamp {

// Fontconfig's version, the name its rules know the program by, and the environment it
// reads, one setting a line.
std::string settings();

// The files and folders fontconfig's choices depend on. Call it with fontconfig's
// configuration loaded.
struct Paths {
  // Its configuration and fonts: every file and folder it read its configuration from, what
  // each folder of configuration holds (a link to a file yet to be made among it), the
  // folders above its files, each file its configuration includes, present or not (a missing
  // one tells as missing until it is made), the places of a user's own configuration, and its
  // font folders.
  std::set<std::string> watched;
  // Its caches of the fonts in its font folders, which a run may write itself.
  std::set<std::string> caches;
};
Paths paths();

// What stat tells of a path: its identity, kind, size and times, which change when it is
// replaced, written, renamed or linked anew, or a folder gains or loses a name; or why there
// is none.
struct PathState {
  std::string signature;
  // Changed since the program started, or a moment before: fontconfig, which read its
  // configuration in the meantime, may have read it as it was before the change.
  bool changedThisRun = false;
};
PathState stateOf(const std::string& path);

}  // namespace printing::fontconfig_stamp
