#pragma once
// Helpers for program file paths shared by the game rule and the process table.
#include <string_view>

namespace velmorin::ProgramPaths {

// The folder every game of the most common game store lives in.
inline constexpr std::string_view storeGameFolder = "/steamapps/common/";

inline std::string_view baseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace velmorin::ProgramPaths
