#pragma once
// Client messages of app services: challenges to a game, a member's records with the apps, and the
// ticket that opens an app.
#include "protocol/records/coding/record.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <optional>
#include <string>
#include <tuple>

namespace velmorin::client {

struct Challenge {
    std::string to;
    // An AppInfo id.
    std::string app;
    // An AppGame id of that app.
    std::string game;
    // Present only as true: a rated game.
    std::optional<bool> rated;

    // An unrated challenge carries no rated key at all.
    static Challenge make(std::string to, std::string app, std::string game, bool rated) {
        return Challenge{.to = std::move(to),
                         .app = std::move(app),
                         .game = std::move(game),
                         .rated = rated ? std::optional<bool>(true) : std::nullopt};
    }

    static constexpr auto fields() {
        return Fields{field("to", &Challenge::to), field("app", &Challenge::app),
                      field("game", &Challenge::game), field("rated", &Challenge::rated)};
    }
};

struct GetAppRecords {
    std::string name;

    static constexpr auto fields() { return Fields{field("name", &GetAppRecords::name)}; }
};

struct AnswerChallenge {
    std::string id;
    bool accept = false;

    static constexpr auto fields() {
        return Fields{field("id", &AnswerChallenge::id), field("accept", &AnswerChallenge::accept)};
    }
};

struct CancelChallenge {
    std::string id;

    static constexpr auto fields() { return Fields{field("id", &CancelChallenge::id)}; }
};

struct GetTicket {
    std::string app;

    static constexpr auto fields() { return Fields{field("app", &GetTicket::app)}; }
};

// clang-format off
using AppCases = CaseList<
    Case<"challenge", Challenge>,
    Case<"getAppRecords", GetAppRecords>,
    Case<"answerChallenge", AnswerChallenge>,
    Case<"cancelChallenge", CancelChallenge>,
    Case<"getTicket", GetTicket>>;
// clang-format on

} // namespace velmorin::client
