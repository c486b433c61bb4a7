/*
 * Keeps one table that ties each spot to its text and offset, searched by spot or by text, and
 * uses the offsets to turn a prop's position back into a spot.
 */
#include "clientkit/session/records/prop_spot.hpp"

#include <algorithm>
#include <cmath>

namespace velmorin::PropSpots {
namespace {

struct Row {
    PropSpot spot;
    std::string_view text;
    double x;
    double y;
};

constexpr std::array rows{
    Row{PropSpot::head, "On head", 0, -0.85},          Row{PropSpot::face, "On face", 0, -0.05},
    Row{PropSpot::leftHand, "Left hand", -0.75, 0.35}, Row{PropSpot::rightHand, "Right hand", 0.75, 0.35},
    Row{PropSpot::floating, "Floating", 0.8, -0.9},    Row{PropSpot::instead, "Instead of me", 0, 0},
};
// row() dereferences what it finds without a check, so each spot needs a row; this stops the build
// when the counts differ.
static_assert(rows.size() == all.size());

const Row& row(PropSpot spot) {
    return *std::find_if(rows.begin(), rows.end(),
                         [spot](const Row& candidate) { return candidate.spot == spot; });
}

} // namespace

std::string_view text(PropSpot spot) {
    return row(spot).text;
}

std::optional<PropSpot> fromText(std::string_view text) {
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [text](const Row& candidate) { return candidate.text == text; });
    if (found == rows.end()) {
        return std::nullopt;
    }
    return found->spot;
}

double x(PropSpot spot) {
    return row(spot).x;
}

double y(PropSpot spot) {
    return row(spot).y;
}

PropSpot of(const Prop& prop) {
    // Decided before any distance: a covering prop's position doesn't matter, and an absent
    // `covers` counts as false.
    if (prop.covers.value_or(false)) {
        return PropSpot::instead;
    }
    auto distance = [&prop](PropSpot spot) {
        const double dx = prop.x - x(spot);
        const double dy = prop.y - y(spot);
        return std::sqrt(dx * dx + dy * dy);
    };
    PropSpot nearest = around.front();
    for (const PropSpot spot : around) {
        // A prop at (0.7, 0) is about 0.35 from the right hand and 0.70 from the face, so the
        // right hand wins. The strict comparison leaves a tie with the earlier spot.
        if (distance(spot) < distance(nearest)) {
            nearest = spot;
        }
    }
    return nearest;
}

} // namespace velmorin::PropSpots
