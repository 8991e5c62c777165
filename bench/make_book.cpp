// Writes a generated book of the given number of lines to standard output.
#include <cstdlib>
#include <iostream>

#include "bench/book_generator.h"

int main(int argc, char* argv[]) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 30000;
  std::cout << bench::generateBook(lines);
  return 0;
}
