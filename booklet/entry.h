#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

namespace booklet {

// How much of its line an entry's text holds. A row read for printing holds only the start
// of a line far longer than anything of it can print (Book::sheetSideOf); whether the whole
// line is UTF-8, which decides how its start reads, is then told beside it.
enum class LinePart : std::uint8_t { Whole, StartOfUtf8, StartOfNonUtf8 };

// The longest row in bytes that keeps every line whole.
inline constexpr std::size_t kWholeRows = std::numeric_limits<std::size_t>::max();

// One entry of the book line list: a line of the book file as read with its page, a fixed
// text, or a page header made when it is asked for. A small value to pass around; a line of
// the file stays readable while the entry lasts.
class Entry {
 public:
  Entry() = default;
  explicit Entry(std::string_view text) : text_(text) {}
  // A text that lives in owner, which the entry keeps for as long as it lasts.
  Entry(std::shared_ptr<const void> owner, std::string_view text, LinePart part = LinePart::Whole)
      : text_(text), owner_(std::move(owner)), part_(part) {}

  // "Page " followed by the page number in Str form: page 1 gives "Page  1".
  static Entry pageHeader(long long page);

  // A header's text lives inside the entry, so only an entry that is kept can lend it.
  std::string_view text() const& {
    return headerSize_ ? std::string_view(header_.data(), headerSize_) : text_;
  }
  std::string_view text() const&& = delete;
  bool empty() const { return text().empty(); }
  LinePart part() const { return part_; }

  friend bool operator==(const Entry& a, const Entry& b) { return a.text() == b.text(); }
  friend bool operator==(const Entry& a, std::string_view b) { return a.text() == b; }

 private:
  std::string_view text_;
  std::shared_ptr<const void> owner_;
  // "Page " and the widest long long with its sign.
  std::array<char, 28> header_{};
  unsigned char headerSize_ = 0;
  LinePart part_ = LinePart::Whole;
};

}  // namespace booklet
