// Writes a generated book of the given number of lines to standard output; with "mixed" as
// the second argument, in accented Latin, Greek and CJK words as well.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "bench/book_generator.h"

int main(int argc, char* argv[]) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 30000;
  const bool mixed = argc > 2 && std::strcmp(argv[2], "mixed") == 0;
  std::cout << bench::generateBook(lines, mixed);
  return 0;
}
