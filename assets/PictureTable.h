#pragma once
#include <cstddef>

namespace assets {

// One embedded picture record, as generated from assets/pictures at build time.
struct EmbeddedPicture {
  const char* name;            // file name without extension, e.g. "ReelStripBlue"
  const unsigned char* record;  // class-name length, class name, 32-bit LE count, file bytes
  std::size_t size;
};

// Terminated by an entry whose name is null.
extern const EmbeddedPicture kEmbeddedPictures[];

}  // namespace assets
