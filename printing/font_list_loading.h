#pragma once

#include <thread>

namespace printing {

// Has fontconfig read its configuration and its list of installed fonts, which takes some
// milliseconds, on a thread of its own while the caller reads the book. Fonts looked up
// before it is done would have fontconfig read it all again, so the caller waits for it
// before making a document; without a thread to be had, the first lookup reads them.
class FontListLoading {
 public:
  FontListLoading();
  ~FontListLoading() { wait(); }
  FontListLoading(const FontListLoading&) = delete;
  FontListLoading& operator=(const FontListLoading&) = delete;

  // Returns once the list is read.
  void wait();

 private:
  std::thread thread_;
};

}  // namespace printing
