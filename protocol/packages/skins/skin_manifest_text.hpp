#pragma once
// "skin.json" as the skin store writes it back and reads it again.
#include "protocol/packages/bytes.hpp"
#include "protocol/packages/skins/skin_manifest.hpp"

#include <optional>
#include <string>

namespace velmorin {

// The decoded manifest, compact, absent fields left out.
std::string skinManifestText(const SkinManifest& manifest);
// Nothing when the bytes are too large, not JSON or not a manifest. Not checked.
std::optional<SkinManifest> readSkinManifest(ByteView data);

} // namespace velmorin
