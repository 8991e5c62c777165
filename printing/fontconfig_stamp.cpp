#include "printing/fontconfig_stamp.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "textfile/file_calls.h"
#include "textfile/user_folders.h"

namespace printing::fontconfig_stamp {
namespace {

using textfile::file_calls::inFolder;

// What fontconfig reads from the environment: where its configuration, fonts and caches
// are, the languages it prefers fonts for and the desktop its rules may match.
constexpr const char* kReadByFontconfig[] = {"FONTCONFIG_FILE",
                                             "FONTCONFIG_PATH",
                                             "FONTCONFIG_SYSROOT",
                                             "FC_LANG",
                                             "LC_ALL",
                                             "LC_CTYPE",
                                             "LANG",
                                             "HOME",
                                             "XDG_CONFIG_HOME",
                                             "XDG_DATA_HOME",
                                             "XDG_DATA_DIRS",
                                             "XDG_CACHE_HOME",
                                             "XDG_CURRENT_DESKTOP"};

// A configuration file larger than this is no one's; its includes are not looked for.
constexpr std::size_t kLargestConfiguration = 1 << 20;

// File times come from a coarser clock than the one read here, which lags it by up to a tick
// of the system's timer (4 to 10 ms).
constexpr long kClockLagNanoseconds = 20'000'000;

std::timespec now() {
  std::timespec time{};
  std::timespec_get(&time, TIME_UTC);
  return time;
}

// When the program started, a clock tick early: before fontconfig, in any thread, could
// have read anything.
const std::timespec kStarted = [] {
  std::timespec time = now();
  time.tv_nsec -= kClockLagNanoseconds;
  if (time.tv_nsec < 0) {
    time.tv_nsec += 1'000'000'000;
    time.tv_sec -= 1;
  }
  return time;
}();

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The name fontconfig's rules know the program by: that of the file it runs from, as
// fontconfig finds it.
std::string programName() {
  char path[4096];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (size <= 0) return program_invocation_short_name;
  const std::string file(path, std::size_t(size));
  return file.substr(file.find_last_of('/') + 1);
}

void addAll(FcStrList* list, std::set<std::string>& paths) {
  if (!list) return;
  while (const FcChar8* path = FcStrListNext(list)) {
    paths.insert(reinterpret_cast<const char*>(path));
  }
  FcStrListDone(list);
}

bool isFolder(const std::string& path) {
  struct stat found {};
  return ::stat(path.c_str(), &found) == 0 && S_ISDIR(found.st_mode);
}

// Each name in a folder: a link among them whose file is yet to be made tells as missing,
// and tells otherwise once it is made.
void addEntries(const std::string& folder, std::set<std::string>& paths) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") paths.insert(inFolder(folder, name));
  }
  ::closedir(dir);
}

// The places fontconfig looks for a file a configuration file includes, as it resolves the
// name: in the home folder for "~", in the user's configuration folder for the prefix "xdg",
// as it stands when absolute, else in its configuration folders, and beside the including
// file too, to be sure.
std::set<std::string> placesOfInclude(const std::string& name, bool xdg,
                                      const std::string& includer) {
  if (name.starts_with('~')) {
    const char* home = std::getenv("HOME");
    return home ? std::set<std::string>{home + name.substr(1)} : std::set<std::string>{};
  }
  if (xdg) {
    const std::string config = textfile::userFolder("XDG_CONFIG_HOME", ".config");
    return config.empty() ? std::set<std::string>{} : std::set{inFolder(config, name)};
  }
  if (name.starts_with('/')) return {name};
  std::set<std::string> places = {inFolder(parentOf(includer), name), inFolder("/etc/fonts", name)};
  if (const char* path = std::getenv("FONTCONFIG_PATH")) {
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
      if (!folder.empty()) places.insert(inFolder(folder, name));
    }
  }
  return places;
}

// The files a configuration file includes, present or not: fontconfig lists only those it
// read, and one made later would change what it reads.
void addIncludes(const std::string& file, std::set<std::string>& paths) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (!in || size < 0 || std::size_t(size) > kLargestConfiguration) return;
  std::string text(std::size_t(size), '\0');
  in.seekg(0);
  in.read(text.data(), size);
  text.resize(std::size_t(in.gcount()));
  for (std::size_t at = text.find("<include"); at != std::string::npos;
       at = text.find("<include", at + 1)) {
    const std::size_t tagEnd = text.find('>', at);
    if (tagEnd == std::string::npos || text[tagEnd - 1] == '/') continue;
    const std::size_t end = text.find("</include>", tagEnd);
    if (end == std::string::npos) return;
    const std::string_view tag(text.data() + at, tagEnd - at);
    const bool xdg = tag.find("prefix=\"xdg\"") != std::string_view::npos ||
                     tag.find("prefix='xdg'") != std::string_view::npos;
    std::string name = text.substr(tagEnd + 1, end - tagEnd - 1);
    name.erase(0, name.find_first_not_of(" \t\r\n"));
    name.erase(name.find_last_not_of(" \t\r\n") + 1);
    if (name.empty()) continue;
    paths.merge(placesOfInclude(name, xdg, file));
  }
}

}  // namespace

std::string settings() {
  std::string out = "fontconfig " + std::to_string(FcGetVersion()) + "\n";
  out += "program " + programName() + "\n";
  for (const char* name : kReadByFontconfig) {
    const char* value = std::getenv(name);
    out += std::string("env ") + name + (value ? "=" + std::string(value) : " unset") + "\n";
  }
  return out;
}

Paths paths() {
  Paths out;
  std::set<std::string> read;
  addAll(FcConfigGetConfigFiles(nullptr), read);
  addAll(FcConfigGetConfigDirs(nullptr), read);
  out.watched = read;
  for (const std::string& path : read) {
    out.watched.insert(parentOf(path));
    if (isFolder(path)) {
      addEntries(path, out.watched);
    } else {
      addIncludes(path, out.watched);
    }
  }
  addAll(FcConfigGetFontDirs(nullptr), out.watched);
  // The places of a user's own configuration, which the usual system configuration reads
  // when they are there.
  const std::string config = textfile::userFolder("XDG_CONFIG_HOME", ".config");
  if (!config.empty()) {
    const std::string fontconfig = inFolder(config, "fontconfig");
    out.watched.insert(
        {fontconfig, inFolder(fontconfig, "fonts.conf"), inFolder(fontconfig, "conf.d")});
  }
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    out.watched.insert({inFolder(home, ".fonts.conf"), inFolder(home, ".fonts.conf.d")});
  }
  addAll(FcConfigGetCacheDirs(nullptr), out.caches);
  return out;
}

PathState stateOf(const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return {"!" + std::to_string(errno), false};
  // Read at every run for every path, so written without the cost of a formatted print.
  char signature[160];
  char* at = signature;
  const auto put = [&](auto value, char after) {
    at = std::to_chars(at, signature + sizeof signature - 1, value, 16).ptr;
    *at++ = after;
  };
  put(static_cast<unsigned long long>(file.st_dev), ':');
  put(static_cast<unsigned long long>(file.st_ino), ':');
  put(unsigned(file.st_mode), ':');
  put(static_cast<long long>(file.st_size), ':');
  put(static_cast<long long>(file.st_mtim.tv_sec), '.');
  put(static_cast<long long>(file.st_mtim.tv_nsec), ':');
  put(static_cast<long long>(file.st_ctim.tv_sec), '.');
  put(static_cast<long long>(file.st_ctim.tv_nsec), '\0');
  const bool changed =
      file.st_ctim.tv_sec > kStarted.tv_sec ||
      (file.st_ctim.tv_sec == kStarted.tv_sec && file.st_ctim.tv_nsec >= kStarted.tv_nsec);
  return {signature, changed};
}

}  // namespace printing::fontconfig_stamp
