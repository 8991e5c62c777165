/*
 * Decides, before layout, whether a PDF may be written at a path. It finds the target the way the
 * writer does (findWritePlace), compares its device and inode with the book's, and reads its first
 * bytes to look for the PDF start. An unfound place, or one with no file yet, is allowed here.
 */
#include "textfile/pdf_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <variant>

#include "textfile/write_place.h"

namespace textfile {

std::optional<std::string> checkPdfTarget(const std::string& bookPath, const std::string& pdfPath) {
  // Found as the writer finds it: what it would refuse (another user's link in /tmp, say) is
  // neither looked at nor read here, and the writer says why.
  auto found = findWritePlace(pdfPath);
  const auto* place = std::get_if<WritePlace>(&found);
  struct stat target {};
  // A lookup the writer would refuse, or a path with nothing there yet, is no reason to refuse
  // here.
  if (!place || !place->node || ::fstat(place->node.get(), &target) != 0) return std::nullopt;
  struct stat book {};
  // stat follows links, so the same device and inode catch the book under another name, such as a
  // hard link or symlink.
  if (::stat(bookPath.c_str(), &book) == 0 && book.st_dev == target.st_dev &&
      book.st_ino == target.st_ino) {
    return "\"" + pdfPath + "\" is the book itself";
  }
  if (!S_ISREG(target.st_mode) || target.st_size == 0) return std::nullopt;

  constexpr std::string_view kPdfStart = "%PDF-";
  char start[kPdfStart.size()] = {};
  const int fd = ::openat(place->folder.get(), place->name.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return "Cannot read \"" + pdfPath + "\": " + std::strerror(errno);
  ssize_t got = 0;
  // This retries only on EINTR. A shorter file, say of 3 bytes, gives a 3-byte view that can never
  // equal the five-byte start, so it is refused.
  while ((got = ::pread(fd, start, sizeof start, 0)) < 0 && errno == EINTR) {
  }
  // errno is saved first because close may overwrite it.
  const int error = errno;
  ::close(fd);
  if (got < 0) return "Cannot read \"" + pdfPath + "\": " + std::strerror(error);
  if (std::string_view(start, static_cast<std::size_t>(got)) != kPdfStart) {
    return "\"" + pdfPath + "\" is not a PDF; remove it or choose another name";
  }
  return std::nullopt;
}

}  // namespace textfile
