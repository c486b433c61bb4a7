/*
 * Writes section keys as a JSON array and reads them back, falling back to one key per line. The
 * JSON is written by hand to fix its exact form, while reading is left to the JSON library.
 */
#include "clientkit/buddylist/collapsed_sections.hpp"

#include "protocol/unicode/unicode.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace velmorin::CollapsedSections {
namespace {

void appendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += fmt::format("\\u{:04x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

std::string encode(const std::vector<std::string>& keys) {
    std::string out = "[";
    for (const std::string& key : keys) {
        if (!unicode::isValidUtf8(key)) {
            // One bad key gives up the whole list; the empty text differs from "[]", which stands
            // for no keys.
            return {};
        }
        if (out.size() > 1) {
            out += ',';
        }
        appendString(out, key);
    }
    out += ']';
    return out;
}

std::vector<std::string> decode(std::string_view stored) {
    // With exceptions off, bad JSON gives a discarded value, which is no array and so falls to the
    // line form.
    const nlohmann::json json = nlohmann::json::parse(stored, nullptr, false);
    if (json.is_array()) {
        std::vector<std::string> keys;
        bool allStrings = true;
        for (const auto& element : json) {
            if (!element.is_string()) {
                // A mixed array isn't read in part: ["a",1] goes to the line form and comes back
                // as one key, that whole text.
                allStrings = false;
                break;
            }
            keys.push_back(element.get<std::string>());
        }
        if (allStrings) {
            return keys;
        }
    }
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start <= stored.size()) {
        // The last line has no break after it, so its end is the text's size; start then passes
        // the size and ends the loop.
        const std::size_t end = std::min(stored.find('\n', start), stored.size());
        const std::string_view line = stored.substr(start, end - start);
        if (!line.empty() && line.find('\0') == std::string_view::npos) {
            keys.emplace_back(line);
        }
        start = end + 1;
    }
    return keys;
}

} // namespace velmorin::CollapsedSections
