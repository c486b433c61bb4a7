#pragma once
// The readable content of an end-to-end encrypted message. It is never on the wire in clear: its
// encoded bytes go, after the franking key, into the sealed body, and the franking commitment covers
// exactly those bytes.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/text/text_style.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

// Control fields between the devices of one account, to ask for and hand over the history key.
struct E2EControl {
    std::optional<std::string> historyKey;
    // The one device the control is meant for ("for" on the wire, a keyword here).
    std::optional<std::string> forDevice;
    std::optional<std::string> wantsHistoryKey;
    std::optional<OutsideWords> name;

    static constexpr auto fields() {
        return Fields{field("historyKey", &E2EControl::historyKey), field("for", &E2EControl::forDevice),
                      field("wantsHistoryKey", &E2EControl::wantsHistoryKey),
                      field("name", &E2EControl::name)};
    }
};

struct E2EPayload {
    OutsideWords text;
    std::optional<TextStyle> style;
    std::optional<E2EControl> control;

    static constexpr auto fields() {
        return Fields{field("text", &E2EPayload::text), field("style", &E2EPayload::style),
                      field("control", &E2EPayload::control)};
    }

    // Compact JSON with sorted keys at every level, "/" unescaped and text as raw UTF-8. Throws
    // EncodeError for text that is not UTF-8.
    std::string encoded() const;
    // The payload of JSON text; throws DecodeError for text that is not JSON or not a payload.
    static E2EPayload decoded(std::string_view json);
};

} // namespace velmorin
