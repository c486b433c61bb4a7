#include "clientkit/session/tour/tour_step.hpp"

#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin {
namespace {

TourStep stepFor(const AppInfo& app) {
    std::string title = app.name;
    if (app.label && !unicode::caseInsensitiveEqual(*app.label, app.name)) {
        title = *app.label + " (" + app.name + ")";
    }
    const auto summary = app.summary();
    std::string text = summary ? *summary + "." : "Opens " + app.name + ", signed in as you.";
    if (app.games && !app.games->empty()) {
        text += " Challenge a buddy from their name, too.";
    }
    return TourStep{.target = "app:" + app.id, .title = std::move(title), .text = std::move(text)};
}

} // namespace

std::vector<TourStep> TourStep::steps(const std::vector<AppInfo>& apps) {
    std::vector<TourStep> steps{
        {.target = "rooms",
         .title = "Chat rooms",
         .text = "The Lobby and the rest live here. Each room has a scene you can walk around in."},
        {.target = "find",
         .title = "Find people",
         .text = "Search by interests, or try Random Chat to meet someone new."},
    };
    const std::size_t count = std::min(apps.size(), appSteps);
    for (std::size_t i = 0; i < count; ++i) {
        steps.push_back(stepFor(apps[i]));
    }
    return steps;
}

} // namespace velmorin
