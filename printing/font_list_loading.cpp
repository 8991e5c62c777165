#include "printing/font_list_loading.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

#include "printing/typeface_cache.h"

namespace printing {
namespace {

// A book this long loads in about the time fontconfig takes to read its configuration.
constexpr std::uintmax_t kLongBook = std::uintmax_t(1) << 20;

}  // namespace

FontListLoading::FontListLoading(std::optional<std::uintmax_t> bookBytes) {
  if (bookBytes && *bookBytes < kLongBook && TypefaceCache().holds()) return;
  try {
    thread_ = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // The first lookup reads the list instead.
  }
}

void FontListLoading::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace printing
