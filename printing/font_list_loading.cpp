#include "printing/font_list_loading.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace printing {

FontListLoading::FontListLoading() {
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
