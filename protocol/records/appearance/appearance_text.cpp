/*
 * Converts an appearance to JSON text and back, turning the coding layer's exceptions into an
 * empty result so that callers need only test for a value.
 */
#include "protocol/records/appearance/appearance_text.hpp"
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/records/coding/json_text.hpp"

namespace velmorin {

std::optional<std::string> appearanceText(const Appearance& appearance) {
    try {
        return encodeRecord(appearance).dump();
    } catch (const nlohmann::json::exception&) {
        // A text that is not UTF-8 can't be written as JSON.
        return std::nullopt;
    }
}

std::optional<Appearance> readAppearance(std::string_view text) {
    const auto document = coding::readJsonText(text);
    if (!document) {
        return std::nullopt;
    }
    try {
        return decodeRecord<Appearance>(*document);
    } catch (const DecodeError&) {
        // JSON of the wrong shape gives the same empty result as text that isn't JSON.
        return std::nullopt;
    }
}

} // namespace velmorin
