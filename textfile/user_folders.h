#pragma once

#include <string>

namespace textfile {

// The user's folder of one kind, by the XDG base directory rules: $variable when it holds an
// absolute path, else ~/underHome (the home from $HOME, else the user database). Empty when
// no home folder is known.
std::string userFolder(const char* variable, const char* underHome);

// The program's own folder in the user's folder of that kind: "foliora" in it.
std::string programFolder(const char* variable, const char* underHome);

// Makes a folder and the folders above it, each made open to its owner alone; returns 0 or
// the errno of the first that could not be made.
int makeFolders(const std::string& path);

}  // namespace textfile
