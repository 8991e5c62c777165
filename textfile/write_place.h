#pragma once

#include <string>
#include <variant>

#include "textfile/file_descriptor.h"

namespace textfile {

// Where a user's file is written: the folder that holds it, held open so that every later
// step is taken in that folder and no name is looked up twice, and what stands there now.
struct WritePlace {
  FileDescriptor folder;   // held as a place (O_PATH)
  std::string folderPath;  // how messages name the folder
  std::string name;        // the target's name in the folder; empty for an open pipe or socket
                           // that the system's links name (/dev/stdout), which is in no folder
  FileDescriptor node;     // what stands at the name now, held as a place; none when nothing
};

// Finds the place of path, following its links; returns why it cannot be written there.
std::variant<WritePlace, std::string> findWritePlace(const std::string& path);

}  // namespace textfile
