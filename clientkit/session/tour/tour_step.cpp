/*
 * Builds the cards of the first-run tour. The two fixed cards come from plain sentences through a
 * small lambda, and stepFor turns an app's record into a card whose pieces mark the app's name and
 * label as outside words. Each card holds its title and text twice, joined and in pieces, both
 * made from the same source so that they agree.
 */
#include "clientkit/session/tour/tour_step.hpp"

#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin {
namespace {

TourStep stepFor(const AppInfo& app) {
    std::vector<AppWords> title{{utf8Of(app.name), true}};
    // The label leads only when it says more than the name: label "Card Table" with name "cards"
    // gives "Card Table (cards)", while label "Cards" gives just "cards".
    if (app.label && !unicode::caseInsensitiveEqual(utf8Of(*app.label), utf8Of(app.name))) {
        title = {{utf8Of(*app.label), true}, {" ("}, {utf8Of(app.name), true}, {")"}};
    }
    std::vector<AppWords> text;
    if (const auto summary = app.summaryWords()) {
        text = *summary;
        text.push_back({"."});
    } else {
        text = {{"Opens "}, {utf8Of(app.name), true}, {", signed in as you."}};
    }
    if (app.games && !app.games->empty()) {
        text.push_back({" Challenge a buddy from their name, too."});
    }
    // Members are initialised in the order written, so the joined strings are read before the
    // pieces they come from are moved away.
    return TourStep{.target = "app:" + app.id,
                    .title = AppWords::joined(title),
                    .text = AppWords::joined(text),
                    .titleWords = std::move(title),
                    .textWords = std::move(text)};
}

} // namespace

std::vector<TourStep> TourStep::steps(const std::vector<AppInfo>& apps) {
    const auto own = [](std::string target, std::string title, std::string text) {
        return TourStep{.target = std::move(target),
                        .title = title,
                        .text = text,
                        .titleWords = {{title}},
                        .textWords = {{text}}};
    };
    std::vector<TourStep> steps{
        own("rooms", "Chat rooms",
            "The Lobby and the rest live here. Each room has a scene you can walk around in."),
        own("find", "Find people", "Search by interests, or try Random Chat to meet someone new."),
    };
    const std::size_t count = std::min(apps.size(), appSteps);
    for (std::size_t i = 0; i < count; ++i) {
        steps.push_back(stepFor(apps[i]));
    }
    return steps;
}

} // namespace velmorin
