#pragma once
// The light-or-dark choice shared by colorways and the member's appearance.
#include "protocol/records/coding/record.hpp"

#include <optional>

namespace velmorin {

enum class AppearanceMode { system, light, dark };

template <> struct WordSet<AppearanceMode> {
    static constexpr std::array words{
        std::pair{AppearanceMode::system, std::string_view{"system"}},
        std::pair{AppearanceMode::light, std::string_view{"light"}},
        std::pair{AppearanceMode::dark, std::string_view{"dark"}},
    };
};

// Whether a mode draws dark; an absent mode follows the system like `system`.
constexpr bool drawsDark(std::optional<AppearanceMode> mode, bool systemDark) {
    if (!mode) {
        return systemDark;
    }
    switch (*mode) {
    case AppearanceMode::system:
        return systemDark;
    case AppearanceMode::light:
        return false;
    case AppearanceMode::dark:
        return true;
    }
    return systemDark;
}

} // namespace velmorin
