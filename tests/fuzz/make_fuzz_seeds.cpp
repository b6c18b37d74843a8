// Writes the seed records for the record fuzzer: every picture record the
// program embeds, byte for byte, plus records wrapped around extra picture
// files given as CLASS=FILE (TJPEGImage=crop.jpg, TBitmap=small.bmp).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/PictureTable.h"

namespace {

// Reports failure through the stream state after the write, so a directory that cannot be opened
// or a short write both give false and make main exit with 1.
bool Write(const std::string& path, const unsigned char* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// Keeps only what follows the last '/', so "pics/crop.jpg" gives "crop.jpg"; a path without a
// slash is returned whole.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Exits with 2 on a usage mistake, with 1 when a file cannot be read or written, and with 0 after
// printing how many records were written.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR [CLASS=FILE ...]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  int written = 0;
  // The picture table ends at the first entry whose name is null.
  for (const assets::EmbeddedPicture* p = assets::kEmbeddedPictures; p->name; ++p) {
    if (!Write(dir + "/" + p->name + ".record", p->record, p->size)) return 1;
    ++written;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t eq = arg.find('=');
    // The class name's length is stored in one byte, so a name longer than 255 characters is
    // refused, as are a missing '=' and an empty class name.
    if (eq == std::string::npos || eq == 0 || eq > 255) {
      std::fprintf(stderr, "expected CLASS=FILE, got %s\n", argv[i]);
      return 2;
    }
    const std::string className = arg.substr(0, eq);
    std::ifstream in(arg.substr(eq + 1), std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", arg.substr(eq + 1).c_str());
      return 1;
    }
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stored layout: name length, name, 32-bit little-endian count, file.
    std::vector<unsigned char> record;
    record.push_back(static_cast<unsigned char>(className.size()));
    record.insert(record.end(), className.begin(), className.end());
    const auto count = static_cast<std::uint32_t>(file.size());
    // Lowest byte first: a 1000-byte file (0x3E8) gives E8 03 00 00.
    for (int b = 0; b < 4; ++b) record.push_back(static_cast<unsigned char>(count >> (8 * b)));
    record.insert(record.end(), file.begin(), file.end());
    // The record is named after the picture file's base name, so crop.jpg becomes crop.jpg.record
    // in the output directory.
    if (!Write(dir + "/" + BaseName(arg.substr(eq + 1)) + ".record", record.data(), record.size())) return 1;
    ++written;
  }
  std::printf("%d seed records in %s\n", written, dir.c_str());
  return 0;
}
