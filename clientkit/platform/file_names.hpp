#pragma once
// Names of files and folders made from text that comes from outside (a buddy, a room, a server's id, a
// package's id). Every such path goes through here, so none of them can leave the folder it is built in.
#include <filesystem>
#include <string>
#include <string_view>

namespace velmorin::FileNames {

// ext4 keeps at most 255 bytes in one name.
inline constexpr std::size_t mostBytes = 255;

// Whether `name` can be one entry of a folder: not empty, not "." or "..", no "/" or NUL, at most
// `mostBytes` bytes.
bool isEntry(std::string_view name);

// `name` itself when it is an entry; otherwise a stand-in that is one, always the same for the same name,
// so whoever looks a name up again finds the same entry: "/" and NUL become "%2F" and "%00", a name of
// dots alone has its dots as "%2E", an empty one is "%20", and a long one is cut at a whole character.
std::string entry(std::string_view name);

// The name cut at a whole character so it takes at most `bytes` bytes.
std::string fitted(std::string name, std::size_t bytes);

// Whether `path` stays inside `folder`, by its components and by the links of the part that exists.
bool inside(const std::filesystem::path& folder, const std::filesystem::path& path);

} // namespace velmorin::FileNames
