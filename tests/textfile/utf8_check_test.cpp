#include "booklet/utf8_check.h"

#include <gtest/gtest.h>
#include <QByteArrayView>

#include <string>
#include <vector>

namespace {

bool qtReadsAsUtf8(const std::string& bytes) {
  return QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8();
}

// Every string of one or two bytes, and three and four bytes after each lead byte with the
// continuation bytes at and around the edges of their ranges, each between ASCII or alone.
std::vector<std::string> sequences() {
  std::vector<std::string> all;
  for (int a = 0; a < 256; ++a) {
    all.push_back(std::string(1, char(a)));
    for (int b = 0; b < 256; ++b) all.push_back({char(a), char(b)});
  }
  const int edges[] = {0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xff};
  for (int lead = 0xc0; lead < 0x100; ++lead) {
    for (int b = 0; b < 256; ++b) {
      for (const int c : edges) {
        all.push_back({char(lead), char(b), char(c)});
        if (lead >= 0xf0) {
          for (const int d : edges) all.push_back({char(lead), char(b), char(c), char(d)});
        }
      }
    }
  }
  return all;
}

// Lines far longer than is kept of them are checked in pieces split anywhere, and the
// editors read whole files with the same check: it must say what Qt's UTF-8 decoding says.
TEST(Utf8Check, AgreesWithQtWholeAndInPiecesSplitAnywhere) {
  int mismatches = 0;
  for (const std::string& core : sequences()) {
    for (const std::string& bytes : {core, "ab" + core + "cd"}) {
      const bool expected = qtReadsAsUtf8(bytes);
      if (booklet::isUtf8(bytes) != expected) {
        ADD_FAILURE() << "whole: " << testing::PrintToString(bytes) << " Qt says " << expected;
        if (++mismatches > 20) return;
      }
      for (std::size_t split = 0; split <= bytes.size(); ++split) {
        booklet::Utf8Check check;
        check.add(std::string_view(bytes).substr(0, split));
        check.add(std::string_view(bytes).substr(split));
        if (check.valid() != expected) {
          ADD_FAILURE() << "split at " << split << ": " << testing::PrintToString(bytes);
          if (++mismatches > 20) return;
        }
      }
    }
  }
  // The eight-byte steps over ASCII stop at a byte with its high bit wherever it stands.
  for (std::size_t at = 0; at < 24; ++at) {
    std::string bytes(24, 'x');
    bytes[at] = '\x80';
    EXPECT_FALSE(booklet::isUtf8(bytes)) << at;
    bytes.replace(at, 1, "\xc3\xa9");
    EXPECT_TRUE(booklet::isUtf8(bytes)) << at;
  }
}

}  // namespace
