#pragma once
// A button that an app attaches to an instant message; pressing it opens the address through the app.
#include "protocol/records/coding/record.hpp"

#include <string>
#include <string_view>

namespace velmorin {

struct IMAction {
    OutsideWords label;
    std::string url;
    // The id of the app that attached it, or serviceApp.
    std::string app;

    // Stands for the service itself, whose links open inside the client.
    static constexpr std::string_view serviceApp = "velmorin";

    static constexpr auto fields() {
        return Fields{field("label", &IMAction::label), field("url", &IMAction::url),
                      field("app", &IMAction::app)};
    }
};

} // namespace velmorin
