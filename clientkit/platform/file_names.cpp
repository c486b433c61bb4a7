#include "clientkit/platform/file_names.hpp"

#include "protocol/unicode/unicode.hpp"

#include <algorithm>

#include <sys/stat.h>

namespace velmorin::FileNames {
namespace fs = std::filesystem;

namespace {

bool isOnlyDots(std::string_view name) {
    return !name.empty() && name.find_first_not_of('.') == std::string_view::npos;
}

// The path without "." and ".." and without a trailing separator.
fs::path normalPath(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

// The path with "." and ".." resolved and the links of its existing part followed.
fs::path resolvedPath(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    fs::path real = fs::weakly_canonical(absolute, error);
    return normalPath(error ? absolute : real);
}

} // namespace

std::string fitted(std::string name, std::size_t bytes) {
    if (name.size() <= bytes) {
        return name;
    }
    std::size_t keep = 0;
    for (const std::size_t boundary : unicode::graphemeBoundaries(name)) {
        if (boundary <= bytes) {
            keep = std::max(keep, boundary);
        }
    }
    // A single character longer than the limit (a long run of combining marks) is cut at a code point.
    if (keep == 0) {
        keep = bytes;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
            --keep;
        }
    }
    name.resize(keep);
    return name;
}

bool isEntry(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= mostBytes &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string entry(std::string_view name) {
    if (isEntry(name)) {
        return std::string(name);
    }
    if (name.empty()) {
        return "%20";
    }
    std::string out;
    out.reserve(name.size());
    if (isOnlyDots(name)) {
        for (std::size_t i = 0; i < name.size(); ++i) {
            out += "%2E";
        }
    } else {
        for (const char c : name) {
            out += c == '/' ? std::string("%2F") : c == '\0' ? std::string("%00") : std::string(1, c);
        }
    }
    out = fitted(std::move(out), mostBytes);
    // Cutting can leave only dots or nothing only when the first character alone is over the limit.
    return isEntry(out) ? out : std::string("%20");
}

bool inside(const fs::path& folder, const fs::path& path) {
    const fs::path relative = normalPath(path).lexically_relative(normalPath(folder));
    // The folder itself is not inside it.
    if (relative.empty() || relative == "." || relative.is_absolute() || *relative.begin() == "..") {
        return false;
    }
    // Below the folder, entries that are not links can't lead out of it: the real paths are worked out,
    // which costs far more, only when one of them is a link.
    std::string below = normalPath(folder).string();
    bool linked = false;
    for (const fs::path& part : relative) {
        below += '/';
        below += part.native();
        struct stat info {};
        if (::lstat(below.c_str(), &info) != 0) {
            break;
        }
        if (S_ISLNK(info.st_mode)) {
            linked = true;
            break;
        }
    }
    if (!linked) {
        return true;
    }
    const fs::path base = resolvedPath(folder);
    const fs::path real = resolvedPath(path);
    const auto [stop, at] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    return stop == base.end() && at != real.end();
}

} // namespace velmorin::FileNames
