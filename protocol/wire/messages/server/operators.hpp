#pragma once
// Server messages for the operators: waiting work, the hosts' conversations, and the answers to their
// queries and actions.
#include "protocol/records/admin/admin_data.hpp"
#include "protocol/records/admin/host_inbox.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

struct AdminWaiting {
    int64_t reports = 0;
    int64_t pictures = 0;
    // Absent counts as 0.
    std::optional<int64_t> inbox;
    // Absent counts as 0.
    std::optional<int64_t> gallery;

    static constexpr auto fields() {
        return Fields{field("reports", &AdminWaiting::reports), field("pictures", &AdminWaiting::pictures),
                      field("inbox", &AdminWaiting::inbox), field("gallery", &AdminWaiting::gallery)};
    }
};

// Named apart from the HostMessage record it carries.
struct HostMessageMessage {
    // The member whose conversation with the hosts grew.
    std::string member;
    HostMessage message;

    static constexpr auto fields() {
        return Fields{field("member", &HostMessageMessage::member),
                      field("message", &HostMessageMessage::message)};
    }
};

struct AdminDataMessage {
    AdminData data;

    static constexpr auto fields() { return Fields{field("data", &AdminDataMessage::data)}; }
};

struct AdminDone {
    // A sentence for the operator; after a password reset it holds the temporary password.
    OutsideWords message;
    // The codes the action made; absent means none.
    std::optional<std::vector<std::string>> codes;

    // The codes, an empty list when none came.
    std::vector<std::string> madeCodes() const { return codes.value_or(std::vector<std::string>{}); }

    static constexpr auto fields() {
        return Fields{field("message", &AdminDone::message), field("codes", &AdminDone::codes)};
    }
};

// The message may carry a temporary password and the codes are credentials: both show only as present.
void PrintTo(const AdminDone& message, std::ostream* out);

// clang-format off
using OperatorCases = CaseList<
    Case<"adminWaiting", AdminWaiting>,
    Case<"hostMessage", HostMessageMessage>,
    Case<"adminData", AdminDataMessage>,
    Case<"adminDone", AdminDone>>;
// clang-format on

} // namespace velmorin::server
