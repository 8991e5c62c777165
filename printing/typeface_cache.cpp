#include "printing/typeface_cache.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string_view>

#include "textfile/file_calls.h"
#include "textfile/file_descriptor.h"
#include "textfile/user_folders.h"

namespace printing {
namespace {

constexpr char kFileName[] = "typefaces";
constexpr char kHeader[] = "foliora-typefaces 1\n";
constexpr std::size_t kLargestFile = 1 << 20;
// What fontconfig reads from the environment to find its configuration, its fonts and the
// languages it prefers fonts for.
constexpr const char* kReadByFontconfig[] = {
    "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG",       "LC_ALL",
    "LC_CTYPE",        "LANG",            "HOME",               "XDG_CONFIG_HOME", "XDG_DATA_HOME"};

// Paths and names may hold any byte but NUL; in the file, spaces, line ends and the like
// stand as %XX, so that fields part at single spaces.
std::string escaped(std::string_view text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c <= ' ' || c == '%' || c == 0x7F) {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      out += code;
    } else {
      out += char(c);
    }
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const std::string code(text.substr(i + 1, 2));
    char* end = nullptr;
    const long value = std::strtol(code.c_str(), &end, 16);
    if (end != code.c_str() + 2) return std::nullopt;
    out += char(value);
    i += 2;
  }
  return out;
}

// What stat tells of a file that changes when it is replaced, written, renamed or linked
// anew, or its folder gains or loses a name; or why there is none.
std::string signature(const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return "!" + std::to_string(errno);
  std::ostringstream out;
  out << file.st_dev << ':' << file.st_ino << ':' << file.st_mode << ':' << file.st_size << ':'
      << file.st_mtim.tv_sec << '.' << file.st_mtim.tv_nsec << ':' << file.st_ctim.tv_sec << '.'
      << file.st_ctim.tv_nsec;
  return out.str();
}

// The part of the stamp that is no file: fontconfig's version, the program's name, which
// fontconfig's rules may match, and the environment it reads.
std::string settingsStamp() {
  std::string out = "fontconfig " + std::to_string(FcGetVersion()) + "\n";
  out += "program " + escaped(program_invocation_short_name) + "\n";
  for (const char* name : kReadByFontconfig) {
    const char* value = std::getenv(name);
    out += std::string("env ") + name + " " + (value ? "=" + escaped(value) : "-") + "\n";
  }
  return out;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

void addAll(FcStrList* list, std::set<std::string>& paths) {
  if (!list) return;
  while (const FcChar8* path = FcStrListNext(list)) {
    paths.insert(reinterpret_cast<const char*>(path));
  }
  FcStrListDone(list);
}

// Where fontconfig read its configuration and fonts from, and the places where a new file
// would change what it reads: the folders above its files, which gain a name with it, and the
// places of a user's own configuration, which the usual system configuration reads if they
// are there.
std::set<std::string> fontconfigPaths() {
  std::set<std::string> read;
  addAll(FcConfigGetConfigFiles(nullptr), read);
  std::set<std::string> paths = read;
  for (const std::string& path : read) paths.insert(parentOf(path));
  addAll(FcConfigGetConfigDirs(nullptr), paths);
  addAll(FcConfigGetFontDirs(nullptr), paths);
  const std::string config = textfile::userFolder("XDG_CONFIG_HOME", ".config");
  if (!config.empty()) {
    const std::string fontconfig = textfile::file_calls::inFolder(config, "fontconfig");
    paths.insert({fontconfig, fontconfig + "/fonts.conf", fontconfig + "/conf.d"});
  }
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    paths.insert({std::string(home) + "/.fonts.conf", std::string(home) + "/.fonts.conf.d"});
  }
  return paths;
}

// The cache's folder, open, when it is the user's own and no one else may add, remove or
// swap files in it.
textfile::FileDescriptor openOwnFolder(const std::string& path) {
  textfile::FileDescriptor folder(
      ::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat made {};
  if (!folder || ::fstat(folder.get(), &made) != 0 || made.st_uid != ::geteuid() ||
      (made.st_mode & 022) != 0) {
    return textfile::FileDescriptor();
  }
  return folder;
}

}  // namespace

TypefaceCache::TypefaceCache() {
  const std::string folder = textfile::programFolder("XDG_CACHE_HOME", ".cache");
  if (!folder.empty()) path_ = textfile::file_calls::inFolder(folder, kFileName);
}

TypefaceCache::TypefaceCache(std::string path) : path_(std::move(path)) {}

bool TypefaceCache::holds() {
  if (!read_) read();
  return holds_;
}

std::optional<FontFace> TypefaceCache::find(const std::string& family, bool bold) {
  if (!holds()) return std::nullopt;
  const auto found = faces_.find({family, bold});
  if (found == faces_.end()) return std::nullopt;
  return found->second;
}

void TypefaceCache::read() {
  read_ = true;
  if (path_.empty()) return;
  // Only the user's own file, which no one else may write or swap, can steer the choice of
  // a font.
  const textfile::FileDescriptor folder = openOwnFolder(parentOf(path_));
  if (!folder) return;
  const textfile::FileDescriptor fd(::openat(folder.get(), baseNameOf(path_).c_str(),
                                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat file {};
  if (!fd || ::fstat(fd.get(), &file) != 0 || !S_ISREG(file.st_mode) ||
      file.st_uid != ::geteuid() || (file.st_mode & 022) != 0 ||
      std::size_t(file.st_size) > kLargestFile) {
    return;
  }
  std::string text(std::size_t(file.st_size), '\0');
  if (::pread(fd.get(), text.data(), text.size(), 0) != ssize_t(text.size())) return;

  const std::string settings = std::string(kHeader) + settingsStamp();
  if (!text.starts_with(settings)) return;
  std::map<std::pair<std::string, bool>, FontFace> faces;
  std::istringstream lines(text.substr(settings.size()));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind, first, second, third, fourth;
    fields >> kind >> first >> second;
    if (kind == "file") {
      const auto path = unescaped(second);
      if (!path || signature(*path) != first) return;
    } else if (kind == "face" && (first == "0" || first == "1")) {
      fields >> third >> fourth;
      const auto family = unescaped(third);
      const auto fontFile = unescaped(fourth);
      char* end = nullptr;
      const unsigned long index = std::strtoul(second.c_str(), &end, 10);
      if (!family || !fontFile || fontFile->empty() || second.empty() || *end != '\0') return;
      faces[{*family, first == "1"}] = FontFace{*fontFile, unsigned(index)};
    } else {
      return;
    }
  }
  faces_ = std::move(faces);
  holds_ = true;
}

void TypefaceCache::remember(const std::string& family, bool bold, const FontFace& face) {
  if (path_.empty()) return;
  if (!holds()) faces_.clear();
  // A configuration loaded before its files last changed, as a long-running program may hold,
  // could have chosen otherwise than the files now say.
  if (!FcConfigUptoDate(nullptr)) return;
  faces_[{family, bold}] = face;
  holds_ = true;

  std::set<std::string> paths = fontconfigPaths();
  for (const auto& [key, kept] : faces_) paths.insert(kept.file);
  std::string text = std::string(kHeader) + settingsStamp();
  for (const std::string& path : paths) {
    text += "file " + escaped(signature(path)) + " " + escaped(path) + "\n";
  }
  for (const auto& [key, kept] : faces_) {
    text += "face " + std::string(key.second ? "1" : "0") + " " + std::to_string(kept.index) +
            " " + escaped(key.first) + " " + escaped(kept.file) + "\n";
  }
  write(text);
}

void TypefaceCache::write(const std::string& text) {
  namespace calls = textfile::file_calls;
  if (textfile::makeFolders(parentOf(path_)) != 0) return;
  const textfile::FileDescriptor folder = openOwnFolder(parentOf(path_));
  if (!folder) return;
  calls::removeLeftovers(folder.get());
  // Whole under a name of its own, then in the old file's place in one step: a run reading
  // it meanwhile, or after a crash, reads the old file or the new one, never a part. A lost
  // file costs no more than a run that asks fontconfig again, so it is not synced.
  std::string temporary;
  const textfile::FileDescriptor file = calls::lockedTemporaryIn(folder.get(), 0600, temporary);
  if (!file) return;
  if (!calls::dropAccessList(file.get()) || calls::writeAll(file.get(), text) != 0 ||
      ::renameat(folder.get(), temporary.c_str(), folder.get(), baseNameOf(path_).c_str()) != 0) {
    ::unlinkat(folder.get(), temporary.c_str(), 0);
  }
}

}  // namespace printing
