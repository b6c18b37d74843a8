/*
 * Finds a picture record by name, scanning the table up to its null-named terminator.
 */
#include "assets/Pictures.h"

#include "assets/PictureTable.h"

namespace assets {

std::span<const unsigned char> PictureRecord(std::string_view name) {
  for (const EmbeddedPicture* p = kEmbeddedPictures; p->name; ++p)
    if (name == p->name) return {p->record, p->size};
  return {};
}

}  // namespace assets
