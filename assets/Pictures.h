#pragma once
#include <span>
#include <string_view>

namespace assets {

// The stored picture record of the named picture ("ReelStripBlue", "FeltPanel", ...),
// or an empty span when the build holds no such picture.
std::span<const unsigned char> PictureRecord(std::string_view name);

}  // namespace assets
