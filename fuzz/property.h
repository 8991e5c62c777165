#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Stops the run with the broken property named, so the fuzzer keeps the input that broke it.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace fuzz
