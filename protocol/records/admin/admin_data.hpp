#pragma once
// The server's answer to an admin query: each query kind fills its own fields, and a pane reads an
// absent list as an empty one.
#include "protocol/records/admin/admin_app_waiting.hpp"
#include "protocol/records/admin/admin_audit_entry.hpp"
#include "protocol/records/admin/admin_gallery_share.hpp"
#include "protocol/records/admin/admin_invite.hpp"
#include "protocol/records/admin/admin_member.hpp"
#include "protocol/records/admin/admin_problem.hpp"
#include "protocol/records/admin/admin_report.hpp"
#include "protocol/records/admin/admin_room.hpp"
#include "protocol/records/admin/admin_server_info.hpp"
#include "protocol/records/admin/host_inbox.hpp"
#include "protocol/records/media/admin_media.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct AdminData {
    std::optional<std::vector<AdminReport>> reports;
    std::optional<std::vector<AdminMember>> members;
    std::optional<std::vector<AdminInvite>> invites;
    std::optional<std::vector<AdminAuditEntry>> audit;
    std::optional<AdminServerInfo> server;
    // With "appsWaiting", the answer to "media".
    std::optional<std::vector<AdminMedia>> media;
    // With "categories", the answer to "rooms".
    std::optional<std::vector<AdminRoom>> rooms;
    // The server's topic categories in directory order.
    std::optional<std::vector<std::string>> categories;
    std::optional<std::vector<HostConversation>> inbox;
    // One member's conversation with the operators, oldest first.
    std::optional<std::vector<HostMessage>> hostMessages;
    std::optional<std::vector<AdminProblem>> problems;
    std::optional<std::vector<AdminAppWaiting>> appsWaiting;
    std::optional<std::vector<AdminGalleryShare>> gallery;

    static constexpr auto fields() {
        return Fields{
            field("reports", &AdminData::reports),   field("members", &AdminData::members),
            field("invites", &AdminData::invites),   field("audit", &AdminData::audit),
            field("server", &AdminData::server),     field("media", &AdminData::media),
            field("rooms", &AdminData::rooms),       field("categories", &AdminData::categories),
            field("inbox", &AdminData::inbox),       field("hostMessages", &AdminData::hostMessages),
            field("problems", &AdminData::problems), field("appsWaiting", &AdminData::appsWaiting),
            field("gallery", &AdminData::gallery),
        };
    }
};

// Comparing or hashing AdminData compiles every operator record's equality with it, and the server's
// set and the operators' model bring it into hundreds of files: admin_data_coding.cpp compiles it once.
extern template struct coding::ValueTraits<AdminData>;

} // namespace velmorin
