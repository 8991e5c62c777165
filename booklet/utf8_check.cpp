#include "booklet/utf8_check.h"

#include <cstring>

namespace booklet {

void Utf8Check::add(std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = in + bytes.size();
  while (in < end && !failed_) {
    if (needed_ == 0) {
      // Most text is ASCII: eight bytes at a time while none has its high bit.
      while (end - in >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, in, 8);
        if (eight & 0x8080808080808080u) break;
        in += 8;
      }
      if (in == end) break;
      const unsigned char lead = *in++;
      lowest_ = 0x80;
      highest_ = 0xbf;
      if (lead < 0x80) continue;
      if (lead < 0xc2 || lead > 0xf4) {
        failed_ = true;  // a continuation byte, a lead of an overlong form, or past U+10FFFF
      } else if (lead < 0xe0) {
        needed_ = 1;
      } else if (lead < 0xf0) {
        needed_ = 2;
        if (lead == 0xe0) lowest_ = 0xa0;   // overlong below U+0800
        if (lead == 0xed) highest_ = 0x9f;  // the surrogates U+D800 … U+DFFF
      } else {
        needed_ = 3;
        if (lead == 0xf0) lowest_ = 0x90;   // overlong below U+10000
        if (lead == 0xf4) highest_ = 0x8f;  // past U+10FFFF
      }
      continue;
    }
    const unsigned char next = *in++;
    if (next < lowest_ || next > highest_) {
      failed_ = true;
    } else {
      --needed_;
      lowest_ = 0x80;
      highest_ = 0xbf;
    }
  }
}

bool isUtf8(std::string_view bytes) {
  Utf8Check check;
  check.add(bytes);
  return check.valid();
}

}  // namespace booklet
