// libFuzzer target for what an install does with a skin after unpacking it: its files written into a
// staging folder and moved in place, then the installed skin loaded the way the windows draw it (every
// picture through the picture reader, every font through fontconfig and the font database). The input is
// the package's list of files, as in the unpacking target. Any package must install inside the skins
// folder and load, or be refused, never crash, leak or write elsewhere.
#include "clientkit/appearance/loaded_skin.hpp"
#include "clientkit/appearance/package_folder.hpp"
#include "protocol/packages/skins/skin_manifest_text.hpp"
#include "protocol/packages/skins/skins.hpp"
#include "protocol/tests/zip_builder.hpp"

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The font database needs an application; the skins folder is one level inside a scratch folder of its
// own, so anything written beside it shows.
struct Scratch {
    Scratch() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "skin_install_fuzz";
        static char* argv[] = {name, nullptr};
        application = new QGuiApplication(argc, argv);
        root = fs::temp_directory_path() / ("velmorin-skin-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(root / "Skins");
    }
    QGuiApplication* application;
    fs::path root;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace velmorin;
    static Scratch scratch;
    const Bytes package =
        testing::ZipBuilder::ofFileList(std::string_view(reinterpret_cast<const char*>(data), size)).build();
    std::optional<Skins::Unpacked> unpacked;
    try {
        unpacked = Skins::unpack(package);
    } catch (const Skins::Problem&) {
        return 0;
    }
    const fs::path skins = scratch.root / "Skins";
    const fs::path folder = skins / unpacked->manifest.id;
    {
        const PackageFolders::Staging staging(skins);
        for (const auto& [path, bytes] : unpacked->files) {
            PackageFolders::write(staging.path() / path, bytes);
        }
        PackageFolders::write(staging.path() / Skins::manifestName,
                              bytesOf(skinManifestText(unpacked->manifest)));
        PackageFolders::replace(staging.path(), folder, {});
    }
    // Nothing but the skins folder beside it, and nothing in it but the skin.
    for (const fs::path& outside : {scratch.root, skins}) {
        for (const auto& entry : fs::directory_iterator(outside)) {
            if (entry.path() != skins && entry.path() != folder) {
                std::abort();
            }
        }
    }
    LoadedSkin skin(unpacked->manifest, folder);
    for (const auto& [path, bytes] : unpacked->files) {
        (void)skin.image(path);
    }
    for (const auto role :
         {LoadedSkin::FontRole::ui, LoadedSkin::FontRole::title, LoadedSkin::FontRole::log}) {
        (void)skin.scaledFont(role, 13);
    }
    fs::remove_all(folder);
    return 0;
}
