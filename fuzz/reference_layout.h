#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The book line list built the plain way, one string per entry, following the loading
// steps one by one. The compact book must read back exactly this.
std::vector<std::string> referenceLayout(std::string_view bytes);

}  // namespace fuzz
