#pragma once
// What a HEIF file's own boxes say the decoder will allocate before it decodes a single tile. A grid of
// tiles or an overlay is a canvas whose size its item data declares, apart from the image's declared
// size ('ispe'); libheif allocates that canvas whole and checks it only against a limit per side, so a
// few hundred bytes can ask for gigabytes. Read here from the bytes alone, so the check comes first.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmorin::HeifCanvas {

// The largest canvas, in pixels, that any grid or overlay item of the file declares: 0 when the file
// has none. Nothing when the boxes that place such an item's data can't be read, which is as good as
// an unbounded canvas, or when a derived item is made of an item that isn't a picture.
std::optional<uint64_t> largestDerived(std::string_view file);

} // namespace velmorin::HeifCanvas
