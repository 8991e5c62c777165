#include "printing/cups_library.h"

#include <dlfcn.h>

namespace printing {
namespace {

// The library's ABI version, which its Debian package is named for as well (libcups2).
constexpr const char* kLibraryName = "libcups.so.2";

CupsLibrary load() {
  CupsLibrary library;
  void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    library.failure = reason ? reason : kLibraryName;
    return library;
  }
  // Kept loaded for the life of the process: its calls may be in use on any thread.
#define FOLIORA_CUPS_LOOK_UP(name)                                                     \
  library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name));    \
  if (!library.name && library.failure.empty()) {                                      \
    library.failure = std::string(kLibraryName) + " has no " + #name;                  \
  }
  FOLIORA_CUPS_CALLS(FOLIORA_CUPS_LOOK_UP)
#undef FOLIORA_CUPS_LOOK_UP
  return library;
}

}  // namespace

const CupsLibrary& cupsLibrary() {
  static const CupsLibrary library = load();
  return library;
}

}  // namespace printing
