// The floor foliora-print --pdf is measured against: read the book and write it as one zlib
// level-1 stream, the least any program does that turns the text into compressed output.
// Usage: compress_floor BOOK OUT
#include <zlib.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: compress_floor BOOK OUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!in || !out) {
    std::perror("compress_floor");
    return 1;
  }
  z_stream zip{};
  deflateInit(&zip, Z_BEST_SPEED);
  std::vector<unsigned char> input(1 << 16), output(1 << 17);
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t got = std::fread(input.data(), 1, input.size(), in);
    flush = std::feof(in) ? Z_FINISH : Z_NO_FLUSH;
    zip.next_in = input.data();
    zip.avail_in = unsigned(got);
    do {
      zip.next_out = output.data();
      zip.avail_out = unsigned(output.size());
      deflate(&zip, flush);
      std::fwrite(output.data(), 1, output.size() - zip.avail_out, out);
    } while (zip.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&zip);
  std::fclose(in);
  return std::fclose(out) == 0 ? 0 : 1;
}
