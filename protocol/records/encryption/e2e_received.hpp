#pragma once
// One message of an encrypted conversation as a device keeps it, received or sent. The store keeps lists
// of them, and history chunks carry them between the member's devices.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/encryption/e2e_payload.hpp"
#include "protocol/records/media/report_proof.hpp"
#include "protocol/records/members/former_name_hint.hpp"
#include "protocol/records/text/text_style.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct E2EReceived {
    std::string id;
    // The service's time of the message, milliseconds since 1970.
    int64_t at = 0;
    OutsideWords from;
    int64_t fromNumber = 0;
    // The other party: the sender of a message from another account, the recipient of one the member sent.
    std::string with;
    int64_t withNumber = 0;
    bool mine = false;
    OutsideWords text;
    std::optional<TextStyle> style;
    // Absent on sent messages.
    std::optional<FormerNameHint> formerly;
    // Present on messages from other accounts, absent on the member's own.
    std::optional<ReportProof> proof;
    // Only between the member's own devices; such messages are never kept in the history.
    std::optional<E2EControl> control;

    static constexpr auto fields() {
        return Fields{
            field("id", &E2EReceived::id),       field("at", &E2EReceived::at),
            field("from", &E2EReceived::from),   field("fromNumber", &E2EReceived::fromNumber),
            field("with", &E2EReceived::with),   field("withNumber", &E2EReceived::withNumber),
            field("mine", &E2EReceived::mine),   field("text", &E2EReceived::text),
            field("style", &E2EReceived::style), field("formerly", &E2EReceived::formerly),
            field("proof", &E2EReceived::proof), field("control", &E2EReceived::control),
        };
    }

    // A list as the JSON array a history chunk seals. Encoding throws EncodeError for text that is not
    // UTF-8; decoding throws DecodeError for anything that is not such an array.
    static std::string encodedList(const std::vector<E2EReceived>& list);
    static std::vector<E2EReceived> decodedList(std::string_view json);
};

} // namespace velmorin
