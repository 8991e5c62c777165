#include "booklet/entry.h"

#include <charconv>
#include <cstring>

namespace booklet {

Entry Entry::pageHeader(long long page) {
  // The Str form of a number that is not negative leads with a space.
  Entry header;
  char* at = header.header_.data();
  constexpr std::string_view kPage = "Page ";
  std::memcpy(at, kPage.data(), kPage.size());
  at += kPage.size();
  if (page >= 0) *at++ = ' ';
  at = std::to_chars(at, header.header_.data() + header.header_.size(), page).ptr;
  header.headerSize_ = static_cast<unsigned char>(at - header.header_.data());
  return header;
}

}  // namespace booklet
