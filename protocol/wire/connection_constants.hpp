#pragma once
// What both ends of the chat protocol agree on, and the version this client reports.
#include "build_info.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmorin {

inline constexpr uint16_t velmorinDefaultPort = 5190;
// Announced in signOn and register; a welcome without protocolVersion means the server speaks 1.
inline constexpr int64_t velmorinProtocolVersion = 2;

// Application-protocol names offered in the TLS handshake, the current one first.
inline constexpr std::string_view velmorinALPN = "velmorin";
inline constexpr std::string_view legacyALPN = "blimmet";
inline constexpr std::array<std::string_view, 2> velmorinALPNs{velmorinALPN, legacyALPN};

struct VelmorinVersion {
    // Both set once, in the top CMakeLists.txt.
    static constexpr std::string_view marketing = build_info::version;
    static constexpr int64_t build = build_info::buildNumber;
    // "0.63.2 (93)"
    static std::string display();
    // What signOn and register carry in their client field: "Velmorin 0.63.2 (93)".
    static std::string clientField();
};

} // namespace velmorin
