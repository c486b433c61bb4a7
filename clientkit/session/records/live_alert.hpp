#pragma once
// The in-window alert that a buddy went live; each alert has its own random id.
#include "clientkit/session/records/date.hpp"
#include "protocol/records/outside_words.hpp"
#include "protocol/records/presence.hpp"

#include <string>

namespace velmorin {

struct LiveAlert {
    QUuid id;
    OutsideWords name;
    Activity activity;

    static LiveAlert make(std::string name, Activity activity) {
        return LiveAlert{.id = QUuid::createUuid(), .name = std::move(name), .activity = std::move(activity)};
    }

    static constexpr auto fields() {
        return Fields{field("id", &LiveAlert::id), field("name", &LiveAlert::name),
                      field("activity", &LiveAlert::activity)};
    }
};

} // namespace velmorin
