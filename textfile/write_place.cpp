#include "textfile/write_place.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace textfile {
namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::variant<WritePlace, std::string> findWritePlace(const std::string& path) {
  WritePlace place;
  std::string target = path;
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) return std::strerror(errno);
  } else if (S_ISLNK(link.st_mode)) {
    // A link is followed to its file, which is what gets written; the link stays.
    char* resolved = ::realpath(path.c_str(), nullptr);
    struct stat node {};
    if (resolved) {
      target = resolved;
      std::free(resolved);
    } else if (errno == ENOENT && ::stat(path.c_str(), &node) == 0 && !S_ISREG(node.st_mode)) {
      // The system's links to an open pipe or socket (/dev/stdout, /dev/fd/1) name nothing in
      // a folder, yet open.
      place.node.reset(::open(path.c_str(), O_PATH | O_CLOEXEC));
      if (!place.node) return std::strerror(errno);
      return place;
    } else {
      return errno == ENOENT ? "it is a link to a missing file" : std::strerror(errno);
    }
  }
  place.folderPath = folderOf(target);
  place.name = nameOf(target);
  place.folder.reset(::open(place.folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!place.folder) return std::strerror(errno);
  place.node.reset(::openat(place.folder.get(), place.name.c_str(),
                            O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!place.node && errno != ENOENT) return std::strerror(errno);
  return place;
}

}  // namespace textfile
