#pragma once
// How many member-days of the last week one client on one system accounts for, and the short labels
// under which clients and systems are counted.
#include "protocol/records/coding/record.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct PlatformCount {
    // As clientLabel makes it.
    std::string client;
    // As platformLabel makes it.
    std::string platform;
    // Each member counts once a day for each client and system they use.
    int64_t count = 0;

    // The platform families platformLabel knows, spelled as labels show them.
    static constexpr std::array<std::string_view, 7> families{"macOS",   "Windows", "iOS",     "iPadOS",
                                                              "Android", "Linux",   "ChromeOS"};

    // A client's self-description without its build number, kept to ASCII letters, digits, spaces, ".",
    // "-" and "_" and to 32 characters; "unknown" when nothing is left.
    static std::string clientLabel(std::optional<std::string_view> description);
    // The family of a platform name with the leading number of its version when that has 1 to 3
    // characters, "other" for a family not in the table, "unknown" for no name.
    static std::string platformLabel(std::optional<std::string_view> name);

    static constexpr auto fields() {
        return Fields{field("client", &PlatformCount::client), field("platform", &PlatformCount::platform),
                      field("count", &PlatformCount::count)};
    }
};

} // namespace velmorin
