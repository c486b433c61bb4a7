/*
 * Turns a member's worn props into editable slots and back, holding no state between calls: the
 * slot vector belongs to the caller and carries the whole edit. slotsFrom opens the round trip by
 * reducing each prop's coordinates to a spot. add, choose and removeMedia then change the vector
 * in place, and worn turns spots back into coordinates for sending.
 */
#include "app/rooms/props_sheet_rules.hpp"

#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <cmath>

namespace velmorin::PropsSheetRules {

std::vector<PropSlot> slotsFrom(const std::vector<Prop>& worn) {
    std::vector<PropSlot> propSlots;
    propSlots.reserve(worn.size());
    for (const Prop& prop : worn) {
        propSlots.push_back(
            PropSlot{.prop = prop, .spot = PropSpots::of(prop), .size = prop.size.value_or(1)});
    }
    return propSlots;
}

bool canAdd(const std::vector<PropSlot>& propSlots) {
    // slotsFrom copies however many props it is given, so the vector can already be over the
    // limit; the comparison refuses then too.
    return std::ssize(propSlots) < Prop::maximumWorn;
}

bool add(std::vector<PropSlot>& propSlots, Prop prop) {
    if (!canAdd(propSlots)) {
        return false;
    }
    // A spot is free when no slot names it, and the order of PropSpots::around decides which free
    // one wins.
    const auto free = std::find_if(PropSpots::around.begin(), PropSpots::around.end(), [&](PropSpot spot) {
        return std::none_of(propSlots.begin(), propSlots.end(),
                            [spot](const PropSlot& slot) { return slot.spot == spot; });
    });
    propSlots.push_back(PropSlot{.prop = std::move(prop),
                                 .spot = free != PropSpots::around.end() ? *free : PropSpot::floating});
    return true;
}

void choose(std::vector<PropSlot>& propSlots, std::size_t index, PropSpot spot) {
    if (index >= propSlots.size()) {
        return;
    }
    // The sweep may also move the chosen slot itself to the face, so the assignment after it must
    // come last.
    if (spot == PropSpot::instead) {
        for (PropSlot& other : propSlots) {
            if (other.spot == PropSpot::instead) {
                other.spot = PropSpot::face;
            }
        }
    }
    propSlots[index].spot = spot;
}

void removeMedia(std::vector<PropSlot>& propSlots, const std::string& media) {
    // An emoji slot has no media, and an absent optional never equals a string, so those slots
    // stay.
    std::erase_if(propSlots, [&](const PropSlot& slot) { return slot.prop.media == media; });
}

double roundedSize(double size) {
    // std::round takes halves away from zero.
    const double quarters = std::round(size * 4) / 4;
    // Clamped after rounding, so the result stays in range: 1.1 becomes 4.4 quarters, then 4,
    // giving 1.0.
    return std::clamp(quarters, Prop::sizes.lower, Prop::sizes.upper);
}

double sizeAt(int step) {
    return Prop::sizes.lower + static_cast<double>(std::clamp(step, 0, sliderSteps)) / 100;
}

int stepOf(double size) {
    // Rounded rather than truncated, because the product can fall just below a whole number. With
    // a lower end of 0.5, size 1.25 gives step 75, which sizeAt turns back into 1.25.
    return std::clamp(static_cast<int>(std::lround((size - Prop::sizes.lower) * 100)), 0, sliderSteps);
}

std::string typedEmoji(std::string_view typed) {
    return unicode::graphemePrefix(typed, 1);
}

std::vector<Prop> worn(const std::vector<PropSlot>& propSlots) {
    std::vector<Prop> props;
    for (const PropSlot& slot : propSlots) {
        // A picture goes out even with no emoji; only a slot with neither is dropped.
        if (!slot.prop.media && slot.prop.emoji.empty()) {
            continue;
        }
        // Place, size and covering come from the slot, so the values the prop arrived with are not
        // sent back. Quarters are exact in a double, so comparing the size with 1 is reliable.
        props.push_back(
            Prop{.emoji = slot.prop.emoji,
                 .x = PropSpots::x(slot.spot),
                 .y = PropSpots::y(slot.spot),
                 .media = slot.prop.media,
                 .url = slot.prop.url,
                 .size = slot.size == 1 ? std::nullopt : std::optional<double>(slot.size),
                 .covers = slot.spot == PropSpot::instead ? std::optional<bool>(true) : std::nullopt,
                 .animated = slot.prop.animated});
    }
    return props;
}

} // namespace velmorin::PropsSheetRules
