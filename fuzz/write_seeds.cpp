// Writes the starting corpora of both fuzzers: write_seeds INSTANCE_DIR UNPACK_DIR.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/seed_cases.h"
#include "host/packer.h"

namespace {

// The stream is a temporary, so the file is flushed and closed at the end of the statement. A file
// already there under that name is replaced.
void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INSTANCE_DIR UNPACK_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path instanceDir = argv[1], unpackDir = argv[2];
  std::filesystem::create_directories(instanceDir);
  std::filesystem::create_directories(unpackDir);
  size_t count = 0;
  for (const zav::fuzz::NamedCase& seed : zav::fuzz::SeedCases()) {
    Write(instanceDir / seed.name, zav::fuzz::WriteCase(seed.c));
    // Every resource of the packed configurations is a packed block.
    if (seed.name.find("-packed") != std::string::npos &&
        seed.name.find("-adjusted") == std::string::npos) {
      // Adjust leaves the resources alone, so the adjusted twin of a case would only repeat the
      // same blocks.
      for (const zav::fuzz::ResourceEntry& r : seed.c.resources) {
        Write(unpackDir / (seed.name + "-" + std::to_string(r.id) + "-" + std::to_string(r.kind)),
              r.bytes);
      }
    }
    ++count;
  }
  // Small blocks of both variants, with and without copies.
  std::vector<uint8_t> text(300);
  // The index runs from 0 to 8, so the literal's closing null never gets in. "abc" recurs at
  // distance 3 and the whole run at distance 9, which gives the packer matches to copy; 300 bytes
  // are 33 runs and three letters more.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>("abcabcabd"[i % 9]);
  Write(unpackDir / "text-copies", zav::host::PackBlock(text));
  // The same text with copies switched off, so the two files differ only in how the block is
  // coded.
  Write(unpackDir / "text-literals",
        zav::host::PackBlock(text, zav::host::PackVariant::Plain, {false}));
  std::printf("%zu instance seeds\n", count);
  return 0;
}
