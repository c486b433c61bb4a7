#pragma once
// What the OSCAR coding layer and the AIM text conversion share: the byte list and the one error type.
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace velmorin {

using Bytes = std::vector<uint8_t>;

// A wire message that could not be read. Its description goes into the sentence the member sees.
struct OSCARWireError : std::exception {
    std::string description;

    explicit OSCARWireError(std::string text) : description(std::move(text)) {}
    const char* what() const noexcept override { return description.c_str(); }
    bool operator==(const OSCARWireError& other) const { return description == other.description; }
};

namespace wire_errors {
inline constexpr const char* notOSCAR = "not an OSCAR server";
inline constexpr const char* endedEarly = "message ended early";
inline constexpr const char* noText = "an IM with no text";
} // namespace wire_errors

} // namespace velmorin
