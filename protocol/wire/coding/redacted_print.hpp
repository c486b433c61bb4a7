#pragma once
// How a test failure shows a message that carries a secret: the message's JSON with each secret
// replaced by "<redacted>" when present, so an absent and a present secret still differ. Test
// frameworks find the PrintTo overloads that use this; nothing else prints these messages.
#include "protocol/records/coding/json_coding.hpp"

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

namespace velmorin::coding {

// `hidden` holds JSON pointers into the message's own object, such as "/password" or "/action/password".
template <Record R>
void printRedacted(std::string_view name, const R& message, std::initializer_list<std::string_view> hidden,
                   std::ostream* out) {
    nlohmann::json shown;
    try {
        shown = encodeRecord(message);
    } catch (const EncodeError&) {
        // A text that is not UTF-8 cannot be written as JSON.
        *out << name << "{a text is not UTF-8}";
        return;
    }
    for (const std::string_view pointer : hidden) {
        const nlohmann::json::json_pointer at{std::string(pointer)};
        if (shown.contains(at)) {
            shown[at] = "<redacted>";
        }
    }
    *out << name << shown.dump();
}

} // namespace velmorin::coding
