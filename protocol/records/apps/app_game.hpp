#pragma once
// One game of an app that members can challenge each other to; its id is unique within its app.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct AppGame {
    std::string id;
    OutsideWords name;
    std::optional<OutsideWords> emoji;
    // True when a challenge to it chooses between a social and a rated game.
    std::optional<bool> rated;

    // The most games in one app.
    static constexpr int64_t maximum = 30;

    static constexpr auto fields() {
        return Fields{field("id", &AppGame::id), field("name", &AppGame::name),
                      field("emoji", &AppGame::emoji), field("rated", &AppGame::rated)};
    }
};

} // namespace velmorin
