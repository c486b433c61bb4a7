#pragma once
// What the loopback server keeps for the operators' content panes beside the rooms themselves: when
// each member room was made and how often it was reported, the uploaded pictures and the app services
// with pictures waiting, the gallery shares and the problems noted. A room is a member room when it
// has an owner; the built-in rooms have none and are not listed.
#include "protocol/records/admin/admin_app_waiting.hpp"
#include "protocol/records/admin/admin_gallery_share.hpp"
#include "protocol/records/admin/admin_problem.hpp"
#include "protocol/records/media/admin_media.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmorin::testing {

struct LoopbackContent {
    struct RoomRecord {
        int64_t createdAt = 0;
        int64_t reports = 0;
        int64_t openReports = 0;
    };
    // By the room's lower-cased name; a room without one was made at 0 and never reported.
    std::map<std::string, RoomRecord> rooms;
    std::vector<AdminMedia> media;
    std::vector<AdminAppWaiting> appsWaiting;
    std::vector<AdminGalleryShare> gallery;
    std::vector<AdminProblem> problems;
};

} // namespace velmorin::testing
