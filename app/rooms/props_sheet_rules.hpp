#pragma once
// What the props sheet decides without a widget: the slots it edits, where a new prop goes, how the
// size slider's values are rounded, and the props that Wear sends.
#include "clientkit/session/records/prop_spot.hpp"
#include "protocol/records/rooms/prop.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

// One prop being edited: its spot and size decide where it is worn; the prop's own place, size and
// covering are not read until Wear.
struct PropSlot {
    Prop prop;
    PropSpot spot = PropSpot::head;
    double size = 1;

    bool operator==(const PropSlot&) const = default;
};

namespace PropsSheetRules {

inline constexpr std::string_view title = "Props";
inline constexpr std::string_view intro =
    "Wear up to 3. Everyone in your rooms sees them, and they stay on until you take them off.";
inline constexpr std::string_view hintWithWardrobe =
    "Tap an emoji or a picture from your wardrobe to put it on.";
inline constexpr std::string_view hintAlone = "Tap one to add it, or type your own.";
inline constexpr std::string_view emojiPlaceholder = "Emoji";
inline constexpr std::string_view sizeLabel = "Size";
inline constexpr std::string_view spotLabel = "Spot";
inline constexpr std::string_view removeLabel = "Remove";
inline constexpr std::string_view takeEverythingOff = "Take Everything Off";
inline constexpr std::string_view wear = "Wear";

// The ready emoji offered as quick props; the sunglasses, the coffee and the star carry U+FE0F.
inline constexpr std::array<std::string_view, 20> suggestions{
    "\U0001F3A9", "\U0001F451", "\U0001F9E2",   "\U0001F3A7", "\U0001F576\uFE0F",
    "\U0001F978", "\U0001F338", "\U0001F3B8",   "\U0001F355", "\u2615\uFE0F",
    "\U0001F99C", "\U0001F438", "\u2B50\uFE0F", "\U0001F525", "\U0001F4BE",
    "\U0001F3AE", "\U0001F4DF", "\U0001F6F9",   "\U0001F388", "\U0001FA84"};

// The slider's whole steps: hundredths from the smallest size.
inline constexpr int sliderSteps = 150;

// The worn props as slots, in order: each at its nearest spot, its size 1 when absent.
std::vector<PropSlot> slotsFrom(const std::vector<Prop>& worn);
// Whether another prop can go on.
bool canAdd(const std::vector<PropSlot>& propSlots);
// Appends the prop at the first spot around the avatar no slot uses ("Floating" when all are), size
// 1; nothing once three slots are filled. True when it was added.
bool add(std::vector<PropSlot>& propSlots, Prop prop);
// Puts a slot at a spot; only one slot covers the avatar, so another that did moves to "On face".
void choose(std::vector<PropSlot>& propSlots, std::size_t index, PropSpot spot);
// Drops every slot wearing the wardrobe picture `media`.
void removeMedia(std::vector<PropSlot>& propSlots, const std::string& media);
// A size the slider set, to the nearest quarter (halves away from zero) within 0.5 to 2.
double roundedSize(double size);
double sizeAt(int step);
int stepOf(double size);
// What an emoji field keeps of what was typed or pasted: its first character.
std::string typedEmoji(std::string_view typed);
// The props Wear sends: empty emoji slots dropped, each placed at its spot, a size of exactly 1 left
// out, covering only "Instead of me".
std::vector<Prop> worn(const std::vector<PropSlot>& propSlots);

} // namespace PropsSheetRules
} // namespace velmorin
