// Writes a generated book of the given number of lines to standard output; with "mixed" as
// the second argument, in accented Latin, Greek and CJK words as well, with "cjk" mostly in
// Chinese, Japanese and Korean.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "bench/book_generator.h"

int main(int argc, char* argv[]) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 30000;
  const char* kind = argc > 2 ? argv[2] : "plain";
  std::cout << bench::generateBook(lines, std::strcmp(kind, "mixed") == 0 ? bench::BookKind::Mixed
                                          : std::strcmp(kind, "cjk") == 0 ? bench::BookKind::Cjk
                                                                          : bench::BookKind::Plain);
  return 0;
}
