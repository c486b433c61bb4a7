// libFuzzer target for unpacking skins and sound packs: their manifests, pictures and fonts. The zip
// layer has targets of its own, so the input here is the list of files a package holds, each a 1-byte
// name length, the name, a 2-byte data length and the data; the target zips them (stored, with their
// true CRC) so that every change reaches the manifests and files themselves. Unpacking must end with
// the unpacked package or a problem sentence, never a crash, a leak or another exception.
#include "protocol/packages/skins/skins.hpp"
#include "protocol/packages/sounds/sound_packs.hpp"
#include "protocol/tests/zip_builder.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace velmorin;
    const Bytes package =
        testing::ZipBuilder::ofFileList(std::string_view(reinterpret_cast<const char*>(data), size)).build();
    try {
        const Skins::Unpacked skin = Skins::unpack(package);
        // Every file it keeps passed the path rule, so it stays inside the skin's folder.
        for (const auto& [path, bytes] : skin.files) {
            std::string_view rest = path;
            while (true) {
                const std::string_view step = rest.substr(0, rest.find('/'));
                if (step.empty() || step == "." || step == "..") {
                    std::abort();
                }
                if (step.size() == rest.size()) {
                    break;
                }
                rest.remove_prefix(step.size() + 1);
            }
        }
    } catch (const Skins::Problem&) {
    }
    try {
        SoundPacks::unpack(package);
    } catch (const SoundPacks::Problem&) {
    }
    return 0;
}
