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
    std::string_view input(reinterpret_cast<const char*>(data), size);
    testing::ZipBuilder zip;
    while (!input.empty()) {
        const std::size_t nameLength = std::min<std::size_t>(static_cast<uint8_t>(input[0]), input.size() - 1);
        const std::string name(input.substr(1, nameLength));
        input.remove_prefix(1 + nameLength);
        std::size_t dataLength = 0;
        if (input.size() >= 2) {
            dataLength = (std::size_t{static_cast<uint8_t>(input[0])} << 8) | static_cast<uint8_t>(input[1]);
            input.remove_prefix(2);
        }
        dataLength = std::min(dataLength, input.size());
        zip.add(name, input.substr(0, dataLength));
        input.remove_prefix(dataLength);
    }
    const Bytes package = zip.build();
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
