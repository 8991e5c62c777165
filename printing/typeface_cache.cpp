#include "printing/typeface_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "printing/fontconfig_stamp.h"
#include "textfile/file_calls.h"
#include "textfile/file_descriptor.h"
#include "textfile/user_folders.h"

namespace printing {
namespace {

constexpr char kHeader[] = "foliora-typefaces 1\n";
constexpr std::size_t kLargestFile = 1 << 20;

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
  if (text.find('%') == std::string_view::npos) return std::string(text);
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

// Parts a line at single spaces into at most N fields; returns how many there are, or
// N + 1 when there are more.
template <std::size_t N>
std::size_t split(std::string_view line, std::array<std::string_view, N>& fields) {
  std::size_t count = 0;
  for (;;) {
    if (count == N) return N + 1;
    const std::size_t space = line.find(' ');
    fields[count++] = line.substr(0, space);
    if (space == std::string_view::npos) return count;
    line.remove_prefix(space + 1);
  }
}

std::string fileLine(const std::string& path, const std::string& signature) {
  return "file " + escaped(signature) + " " + escaped(path) + "\n";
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

TypefaceCache::TypefaceCache()
    : folder_(textfile::programFolder("XDG_CACHE_HOME", ".cache")),
      // One file a program: fontconfig's rules may choose by the program's name.
      name_("typefaces-" + std::string(program_invocation_short_name)) {}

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
  if (folder_.empty()) return;
  // Only the user's own file, which no one else may write or swap, can steer the choice of
  // a font.
  const textfile::FileDescriptor folder = openOwnFolder(folder_);
  if (!folder) return;
  const textfile::FileDescriptor fd(
      ::openat(folder.get(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat file {};
  if (!fd || ::fstat(fd.get(), &file) != 0 || !S_ISREG(file.st_mode) ||
      file.st_uid != ::geteuid() || (file.st_mode & 022) != 0 ||
      std::size_t(file.st_size) > kLargestFile) {
    return;
  }
  std::string text(std::size_t(file.st_size), '\0');
  if (::pread(fd.get(), text.data(), text.size(), 0) != ssize_t(text.size())) return;

  const std::string settings = std::string(kHeader) + fontconfig_stamp::settings();
  if (!text.starts_with(settings)) return;
  std::map<std::pair<std::string, bool>, FontFace> faces;
  std::string_view rest = std::string_view(text).substr(settings.size());
  while (!rest.empty()) {
    const std::size_t lineEnd = rest.find('\n');
    if (lineEnd == std::string_view::npos) return;
    std::array<std::string_view, 5> field;
    const std::size_t count = split(rest.substr(0, lineEnd), field);
    rest.remove_prefix(lineEnd + 1);
    if (count == 3 && field[0] == "file") {
      const auto path = unescaped(field[2]);
      if (!path || fontconfig_stamp::stateOf(*path).signature != field[1]) return;
    } else if (count == 5 && field[0] == "face" && (field[1] == "0" || field[1] == "1")) {
      unsigned index = 0;
      const auto [end, error] =
          std::from_chars(field[2].data(), field[2].data() + field[2].size(), index);
      const auto family = unescaped(field[3]);
      const auto fontFile = unescaped(field[4]);
      if (error != std::errc() || end != field[2].data() + field[2].size() || !family ||
          !fontFile || fontFile->empty()) {
        return;
      }
      faces[{*family, field[1] == "1"}] = FontFace{*fontFile, index};
    } else {
      return;
    }
  }
  faces_ = std::move(faces);
  holds_ = true;
}

void TypefaceCache::remember(const std::string& family, bool bold, const FontFace& face) {
  if (folder_.empty()) return;
  if (!read_) read();  // the choices that still hold are kept beside this one
  faces_[{family, bold}] = face;
  holds_ = true;

  fontconfig_stamp::Paths paths = fontconfig_stamp::paths();
  for (const auto& [key, kept] : faces_) paths.watched.insert(kept.file);
  std::string text = std::string(kHeader) + fontconfig_stamp::settings();
  for (const std::string& path : paths.watched) {
    const fontconfig_stamp::PathState state = fontconfig_stamp::stateOf(path);
    // Fontconfig may have chosen by what the file held before; the next run asks it again.
    if (state.changedThisRun) return;
    text += fileLine(path, state.signature);
  }
  for (const std::string& path : paths.caches) {
    text += fileLine(path, fontconfig_stamp::stateOf(path).signature);
  }
  for (const auto& [key, kept] : faces_) {
    text += "face " + std::string(key.second ? "1" : "0") + " " + std::to_string(kept.index) + " " +
            escaped(key.first) + " " + escaped(kept.file) + "\n";
  }
  write(text);
}

void TypefaceCache::write(const std::string& text) {
  namespace calls = textfile::file_calls;
  if (textfile::makeFolders(folder_) != 0) return;
  const textfile::FileDescriptor folder = openOwnFolder(folder_);
  if (!folder) return;
  calls::removeLeftovers(folder.get());
  // Whole under a name of its own, then in the old file's place in one step: a run reading
  // it meanwhile, or after a crash, reads the old file or the new one, never a part. A lost
  // file costs no more than a run that asks fontconfig again, so it is not synced.
  std::string temporary;
  const textfile::FileDescriptor file = calls::lockedTemporaryIn(folder.get(), 0600, temporary);
  if (!file) return;
  if (!calls::dropAccessList(file.get()) || calls::writeAll(file.get(), text) != 0 ||
      ::renameat(folder.get(), temporary.c_str(), folder.get(), name_.c_str()) != 0) {
    ::unlinkat(folder.get(), temporary.c_str(), 0);
  }
}

}  // namespace printing
