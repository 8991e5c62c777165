#pragma once

#include <cstdint>
#include <optional>
#include <thread>

namespace printing {

// Has fontconfig read its configuration and its list of installed fonts, which takes some
// milliseconds, on a thread of its own while the caller reads the book. Fonts looked up
// before it is done would have fontconfig read it all again, so the caller waits for it
// before making a document; without a thread to be had, the first lookup reads them.
//
// A short book whose typefaces' fonts are kept from an earlier run (see TypefaceCache) needs
// no read: its text is most likely all in those fonts, and the read would take longer than
// the book. Should it need another font after all, the first lookup reads the list then.
class FontListLoading {
 public:
  // bookBytes: the book's size, when it is known before the book is read.
  explicit FontListLoading(std::optional<std::uintmax_t> bookBytes);
  ~FontListLoading() { wait(); }
  FontListLoading(const FontListLoading&) = delete;
  FontListLoading& operator=(const FontListLoading&) = delete;

  // Returns once the list is read, or at once when it is not being read.
  void wait();

 private:
  std::thread thread_;
};

}  // namespace printing
