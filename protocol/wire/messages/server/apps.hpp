#pragma once
// Server messages of app services: a member's records with the apps, challenges to a game, and the
// ticket that opens an app.
#include "protocol/records/apps/app_records.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/wire/challenge_state.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

struct AppRecordsMessage {
    OutsideWords name;
    std::vector<AppRecords> apps;

    static constexpr auto fields() {
        return Fields{field("name", &AppRecordsMessage::name), field("apps", &AppRecordsMessage::apps)};
    }
};

struct ChallengeSent {
    std::string id;
    int64_t expiresAt = 0;

    static constexpr auto fields() {
        return Fields{field("id", &ChallengeSent::id), field("expiresAt", &ChallengeSent::expiresAt)};
    }
};

struct Challenged {
    std::string id;
    OutsideWords from;
    int64_t fromNumber = 0;
    std::string app;
    std::string game;
    OutsideWords gameName;
    int64_t expiresAt = 0;
    // Absent: not rated.
    std::optional<bool> rated;

    static constexpr auto fields() {
        return Fields{field("id", &Challenged::id),
                      field("from", &Challenged::from),
                      field("fromNumber", &Challenged::fromNumber),
                      field("app", &Challenged::app),
                      field("game", &Challenged::game),
                      field("gameName", &Challenged::gameName),
                      field("expiresAt", &Challenged::expiresAt),
                      field("rated", &Challenged::rated)};
    }
};

struct ChallengeUpdate {
    std::string id;
    ChallengeState state;
    // With "ready": the table's address and the app that runs it.
    std::optional<std::string> url;
    std::optional<std::string> app;
    // Why the game could not be set up.
    std::optional<OutsideWords> message;

    static constexpr auto fields() {
        return Fields{field("id", &ChallengeUpdate::id), field("state", &ChallengeUpdate::state),
                      field("url", &ChallengeUpdate::url), field("app", &ChallengeUpdate::app),
                      field("message", &ChallengeUpdate::message)};
    }
};

struct Ticket {
    std::string app;
    // The ticket itself, opaque to the client.
    std::string token;
    int64_t expiresAt = 0;

    static constexpr auto fields() {
        return Fields{field("app", &Ticket::app), field("token", &Ticket::token),
                      field("expiresAt", &Ticket::expiresAt)};
    }
};

// The ticket identifies the member to the app: it shows only as present.
void PrintTo(const Ticket& message, std::ostream* out);

// clang-format off
using AppCases = CaseList<
    Case<"appRecords", AppRecordsMessage>,
    Case<"challengeSent", ChallengeSent>,
    Case<"challenged", Challenged>,
    Case<"challengeUpdate", ChallengeUpdate, Within<"challenged", "id">>,
    Case<"ticket", Ticket>>;
// clang-format on

} // namespace velmorin::server
