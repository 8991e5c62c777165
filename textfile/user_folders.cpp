/*
 * Finds the user's XDG folders and makes them. userFolder takes an absolute variable, else home
 * from $HOME or the user database; programFolder adds "foliora"; makeFolders makes each level in
 * turn.
 */
#include "textfile/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "textfile/file_calls.h"

namespace textfile {

std::string userFolder(const char* variable, const char* underHome) {
  const char* set = std::getenv(variable);
  // A relative value such as "state" is ignored, as the XDG rules ask.
  if (set && set[0] == '/') return set;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = ::getpwuid(::geteuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return "";
  return file_calls::inFolder(home, underHome);
}

std::string programFolder(const char* variable, const char* underHome) {
  const std::string folder = userFolder(variable, underHome);
  return folder.empty() ? folder : file_calls::inFolder(folder, "foliora");
}

int makeFolders(const std::string& path) {
  // Starting at 1 skips the root's slash: "/a/b" makes "/a", then "/a/b" once find gives npos; an
  // existing folder keeps its mode.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

}  // namespace textfile
