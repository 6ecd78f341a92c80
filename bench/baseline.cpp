// The least a program can do to hold the game's dialogue: it reads the whole
// script from standard input and writes the game's output with one write call
// per flush, from a file of recorded chunks (each a 64-bit length and bytes).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: baseline CHUNKS < SCRIPT\n");
    return 2;
  }
  std::FILE* chunks = std::fopen(argv[1], "rb");
  if (chunks == nullptr) return 2;
  char input[1 << 16];
  while (::read(0, input, sizeof input) > 0) {
  }
  std::vector<char> chunk;
  for (std::uint64_t size; std::fread(&size, sizeof size, 1, chunks) == 1;) {
    chunk.resize(size);
    if (std::fread(chunk.data(), 1, size, chunks) != size) return 2;
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::write(1, chunk.data() + done, size - done);
      if (n <= 0) return 1;
      done += static_cast<std::size_t>(n);
    }
  }
  std::fclose(chunks);
  return 0;
}
