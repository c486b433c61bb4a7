#pragma once
// A member's head-to-head results against another member, per game, grouped by app.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace velmorin {

struct AppRecord {
    // The game's id within its app.
    std::string game;
    OutsideWords name;
    int64_t wins = 0;
    int64_t draws = 0;
    int64_t losses = 0;
    int64_t last = 0;

    static constexpr auto fields() {
        return Fields{field("game", &AppRecord::game),     field("name", &AppRecord::name),
                      field("wins", &AppRecord::wins),     field("draws", &AppRecord::draws),
                      field("losses", &AppRecord::losses), field("last", &AppRecord::last)};
    }
};

struct AppRecords {
    std::string app;
    std::vector<AppRecord> games;

    static constexpr auto fields() {
        return Fields{field("app", &AppRecords::app), field("games", &AppRecords::games)};
    }
};

} // namespace velmorin
