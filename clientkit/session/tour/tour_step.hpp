#pragma once
// The cards of the first-run tour: two fixed steps, then one for each of the first three app
// services the server offers. `target` is the anchor id the windows give the element it points at.
#include "protocol/records/apps/app_info.hpp"

#include <string>
#include <vector>

namespace velmorin {

struct TourStep {
    std::string target;
    std::string title;
    std::string text;
    // The title and the text in pieces, the app's names and summary among the client's words: what
    // the card shows, each outside piece cut on its own.
    std::vector<AppWords> titleWords;
    std::vector<AppWords> textWords;

    // The apps that get a step of their own, from the start of the server's list.
    static constexpr std::size_t appSteps = 3;

    // The steps in the order the tour shows them.
    static std::vector<TourStep> steps(const std::vector<AppInfo>& apps);

    static constexpr auto fields() {
        return Fields{field("target", &TourStep::target), field("title", &TourStep::title),
                      field("text", &TourStep::text)};
    }
};

} // namespace velmorin
