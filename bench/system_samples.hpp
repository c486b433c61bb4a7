#pragma once
// Realistic inputs for the package benchmarks, made at run time from this computer's own files:
// English text from its documentation and licences, and zip archives made with the `zip` tool from
// its PNG icons and from that text. Nothing here is part of the product.
#include "protocol/packages/bytes.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmorin::bench {

namespace fs = std::filesystem;

inline Bytes readWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline Bytes readHead(const fs::path& path, std::size_t count) {
    std::ifstream file(path, std::ios::binary);
    Bytes head(count);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(count));
    head.resize(static_cast<std::size_t>(file.gcount()));
    return head;
}

// Regular files under the folders whose names pass `wanted`, in a fixed order, until `budget` bytes.
template <class Wanted>
std::vector<fs::path> systemFiles(const std::vector<fs::path>& folders, std::size_t budget, Wanted wanted) {
    std::vector<fs::path> all;
    for (const fs::path& folder : folders) {
        std::error_code error;
        for (fs::recursive_directory_iterator
                 it(folder, fs::directory_options::skip_permission_denied, error),
             end;
             it != end; it.increment(error)) {
            if (!error && it->is_regular_file(error) && !it->is_symlink(error) && wanted(it->path())) {
                all.push_back(it->path());
            }
        }
    }
    std::sort(all.begin(), all.end());
    std::vector<fs::path> chosen;
    std::size_t total = 0;
    for (const fs::path& path : all) {
        if (total >= budget) {
            break;
        }
        total += static_cast<std::size_t>(fs::file_size(path));
        chosen.push_back(path);
    }
    if (chosen.empty()) {
        throw std::runtime_error("no sample files found under " + folders.front().string());
    }
    return chosen;
}

// Licences, copyright notices and read-me files: English prose and legal text, with no binary bytes.
inline std::vector<fs::path> documentFiles(std::size_t budget) {
    return systemFiles({"/usr/share/common-licenses", "/usr/share/doc"}, budget, [](const fs::path& path) {
        const std::string extension = path.extension().string();
        if (extension == ".gz" || extension == ".html" || extension == ".png" || extension == ".svg") {
            return false;
        }
        const Bytes head = readHead(path, 4096);
        return !head.empty() && std::find(head.begin(), head.end(), uint8_t{0}) == head.end();
    });
}

inline std::vector<fs::path> iconFiles(std::size_t budget) {
    return systemFiles({"/usr/share/icons", "/usr/share/pixmaps"}, budget,
                       [](const fs::path& path) { return path.extension() == ".png"; });
}

// About `budget` bytes of the documents, one after another.
inline Bytes englishText(std::size_t budget) {
    Bytes text;
    for (const fs::path& path : documentFiles(budget)) {
        const Bytes file = readWhole(path);
        text.insert(text.end(), file.begin(), file.end());
    }
    return text;
}

// An archive of the files made by the `zip` tool with its default settings.
inline Bytes zipOf(const std::vector<fs::path>& files) {
    char folder[] = "/tmp/velmorin-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    const fs::path scratch(folder);
    {
        std::ofstream list(scratch / "files");
        for (const fs::path& path : files) {
            list << path.string() << '\n';
        }
    }
    const std::string command =
        "zip -q -X -@ '" + (scratch / "archive.zip").string() + "' < '" + (scratch / "files").string() + "'";
    const int status = std::system(command.c_str());
    Bytes archive = readWhole(scratch / "archive.zip");
    fs::remove_all(scratch);
    if (status != 0 || archive.empty()) {
        throw std::runtime_error("`zip` failed (is it installed?)");
    }
    return archive;
}

// One entry of an archive as its local header describes it, for the zlib baseline.
struct ZipEntry {
    std::string name;
    uint16_t method = 0;
    uint32_t crc = 0;
    ByteView data;
    uint32_t size = 0;
};

// Walks the local headers of an archive `zip` wrote (sizes in the headers, no data descriptors).
inline std::vector<ZipEntry> zipEntries(ByteView archive) {
    const auto u16 = [&](std::size_t at) {
        return static_cast<uint16_t>(archive[at] | archive[at + 1] << 8);
    };
    const auto u32 = [&](std::size_t at) { return uint32_t{u16(at)} | uint32_t{u16(at + 2)} << 16; };
    std::vector<ZipEntry> entries;
    std::size_t at = 0;
    while (at + 30 <= archive.size() && u32(at) == 0x04034b50) {
        ZipEntry entry;
        entry.method = u16(at + 8);
        entry.crc = u32(at + 14);
        const uint32_t packed = u32(at + 18);
        entry.size = u32(at + 22);
        const std::size_t nameLength = u16(at + 26);
        const std::size_t start = at + 30 + nameLength + u16(at + 28);
        entry.name.assign(reinterpret_cast<const char*>(archive.data() + at + 30), nameLength);
        entry.data = archive.subspan(start, packed);
        entries.push_back(entry);
        at = start + packed;
    }
    return entries;
}

} // namespace velmorin::bench
