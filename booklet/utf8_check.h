#pragma once

#include <cstdint>
#include <string_view>

namespace booklet {

// Tells whether bytes are valid UTF-8: each character in its shortest form, none a surrogate
// nor past U+10FFFF. The bytes may come in pieces split anywhere, so a line far longer than
// is kept of it is checked as it streams past.
//
//   Utf8Check check;
//   check.add(piece);  // as often as there are pieces
//   check.valid();     // all of them, one after another
class Utf8Check {
 public:
  // Takes the next bytes.
  void add(std::string_view bytes);

  // Tells whether the bytes so far are valid UTF-8, their last character whole.
  bool valid() const { return !failed_ && needed_ == 0; }

 private:
  bool failed_ = false;
  int needed_ = 0;  // continuation bytes the character begun still needs
  // The range the next continuation byte must lie in; only the first after a lead byte is
  // narrower than 0x80 … 0xBF, which shuts out overlong forms, surrogates and past U+10FFFF.
  std::uint8_t lowest_ = 0x80;
  std::uint8_t highest_ = 0xbf;
};

// Tells whether bytes are valid UTF-8, as Utf8Check does.
bool isUtf8(std::string_view bytes);

}  // namespace booklet
