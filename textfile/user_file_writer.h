#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace textfile {

// Writes bytes as the whole new content of the file at path; a failure leaves the old file
// as it was. Returns why it could not, in one line that names the file.
std::optional<std::string> writeUserFile(const std::string& path, std::string_view bytes);

}  // namespace textfile
