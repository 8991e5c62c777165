#include "textfile/write_place.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>

#include "textfile/file_calls.h"

namespace textfile {
namespace {

// As many links as the system itself follows in one path.
constexpr int kMostLinks = 40;

std::deque<std::string> partsOf(const std::string& path) {
  std::deque<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::string userName(uid_t uid) {
  const passwd* user = ::getpwuid(uid);
  return user ? user->pw_name : "user " + std::to_string(uid);
}

bool isProcFolder(int folder) {
  struct statfs system {};
  return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

std::string readLink(int link) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlinkat(link, "", target.data(), target.size());
  target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return target;
}

// Follows links and folders one name at a time, each looked up in the folder found before.
class PathWalk {
 public:
  std::variant<WritePlace, std::string> walk(const std::string& path);

 private:
  // Why the link (or file) held at node, found in the current folder, may not be used: the
  // system's rule for folders that anyone may write in but only owners may clear (/tmp).
  std::optional<std::string> strangerIn(const struct stat& node, const std::string& what);
  void enter(FileDescriptor folder, const std::string& name);
  // The place found: the current folder, and what stands at name in it (none for nothing).
  WritePlace here(std::string name, FileDescriptor node);

  FileDescriptor folder_;
  std::string folderPath_;
};

std::optional<std::string> PathWalk::strangerIn(const struct stat& node, const std::string& what) {
  struct stat folder {};
  if (::fstat(folder_.get(), &folder) != 0) return std::string(std::strerror(errno));
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  if (!shared || node.st_uid == ::geteuid() || node.st_uid == folder.st_uid) return std::nullopt;
  return what + " is owned by another user (" + userName(node.st_uid) +
         ") in a folder that anyone may write in";
}

void PathWalk::enter(FileDescriptor folder, const std::string& name) {
  folder_ = std::move(folder);
  folderPath_ = folderPath_.empty() ? name : file_calls::inFolder(folderPath_, name);
}

WritePlace PathWalk::here(std::string name, FileDescriptor node) {
  WritePlace place;
  place.folder = std::move(folder_);
  place.folderPath = folderPath_.empty() ? "." : folderPath_;
  place.name = std::move(name);
  place.node = std::move(node);
  return place;
}

std::variant<WritePlace, std::string> PathWalk::walk(const std::string& path) {
  std::deque<std::string> rest = partsOf(path);
  const bool fromRoot = path.starts_with('/');
  folder_.reset(::open(fromRoot ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  folderPath_ = fromRoot ? "/" : "";
  if (!folder_) return std::strerror(errno);
  if (rest.empty() || path.ends_with('/')) return std::strerror(EISDIR);
  int links = 0;
  bool lastFromLink = false;  // the last name is a link's, not the caller's
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    const bool last = rest.empty();
    if (part == "." && !last) continue;
    FileDescriptor node(::openat(folder_.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!node && errno == ENOENT && last) {
      if (lastFromLink) return "it is a link to a missing file";
      // Nothing stands at the last name yet: a new file.
      return here(part, FileDescriptor());
    }
    if (!node) return std::strerror(errno);
    struct stat found {};
    if (::fstat(node.get(), &found) != 0) return std::strerror(errno);
    if (S_ISLNK(found.st_mode)) {
      const std::string linkPath =
          folderPath_.empty() ? part : file_calls::inFolder(folderPath_, part);
      if (auto stranger = strangerIn(found, "the link \"" + linkPath + "\"")) {
        return *stranger + "; it is not followed";
      }
      if (++links > kMostLinks) return std::strerror(ELOOP);
      std::string target = readLink(node.get());
      if (target.empty()) return std::strerror(errno ? errno : ENOENT);
      if (!target.starts_with('/') && isProcFolder(folder_.get())) {
        // The system's links to an open pipe or socket (/dev/stdout, /proc/self/fd/1) name
        // nothing in a folder, yet open.
        FileDescriptor opened(::openat(folder_.get(), part.c_str(), O_PATH | O_CLOEXEC));
        struct stat behind {};
        if (opened && ::fstat(opened.get(), &behind) == 0 && !S_ISDIR(behind.st_mode) &&
            !S_ISREG(behind.st_mode) && last) {
          return here("", std::move(opened));
        }
      }
      if (target.starts_with('/')) {
        folder_.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        folderPath_ = "/";
      }
      lastFromLink = lastFromLink || last;
      const auto parts = partsOf(target);
      if (parts.empty() || target.ends_with('/')) rest.push_front(".");
      rest.insert(rest.begin(), parts.begin(), parts.end());
      continue;
    }
    if (last) {
      if (S_ISDIR(found.st_mode)) return std::strerror(EISDIR);
      // The system guards only opens that create; this write's opens do not, so the rule is
      // applied here.
      if (S_ISFIFO(found.st_mode) || S_ISREG(found.st_mode)) {
        if (auto stranger = strangerIn(found, S_ISFIFO(found.st_mode) ? "the FIFO" : "the file")) {
          return *stranger + "; it is not written";
        }
      }
      return here(part, std::move(node));
    }
    if (!S_ISDIR(found.st_mode)) return std::strerror(ENOTDIR);
    enter(std::move(node), part);
  }
  return std::strerror(EISDIR);
}

}  // namespace

std::variant<WritePlace, std::string> findWritePlace(const std::string& path) {
  return PathWalk().walk(path);
}

}  // namespace textfile
