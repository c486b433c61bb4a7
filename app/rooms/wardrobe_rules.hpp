#pragma once
// What the wardrobe section decides without a widget: which items can be worn and what their cells
// say, the prop a cell puts on, and the name, stand-in and note of a picture of the member's own.
#include "app/rooms/props_sheet_rules.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/media/media_info.hpp"
#include "protocol/records/rooms/wardrobe_item.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::WardrobeRules {

inline constexpr std::string_view header = "Wardrobe";
inline constexpr std::string_view addPicture = "Add Picture\u2026";
inline constexpr std::string_view namePlaceholder = "Name";
inline constexpr std::string_view standInPlaceholder = "Stand-in";
inline constexpr std::string_view standInTip = "The emoji people see in apps that can't show pictures";
inline constexpr std::string_view save = "Save";
inline constexpr std::string_view dropLabel = "Drop Picture";
inline constexpr std::string_view emptyHint = "Add your own pictures to wear: up to 128\u00D7128, ideally "
                                              "with a transparent background. People can give you "
                                              "theirs, too.";
inline constexpr std::string_view waiting = "Waiting";
inline constexpr std::string_view waitingTip = "Waiting for an operator's approval before you can wear it";
inline constexpr std::string_view starterTip = "Everyone has this one";
inline constexpr std::string_view yoursTip = "Yours";
inline constexpr std::string_view removeEntry = "Remove from Wardrobe";
// Shown, and noted for the operators, when preparing fails for a reason other than the picture.
inline constexpr std::string_view unreadable = "That image couldn't be read.";
// How the operators are told which kind of picture had a problem.
inline constexpr std::string_view problemLabel = "Prop";
// The stand-in a new picture starts with, and the one saved for an empty field: U+2B50 alone.
inline constexpr std::string_view defaultEmoji = "\u2B50";
inline constexpr std::size_t nameLength = 24;

bool wearable(const WardrobeItem& item);
bool removable(const WardrobeItem& item);
std::string tooltip(const WardrobeItem& item);
// The line under the picture: the name, or the emoji when it has none.
std::string label(const WardrobeItem& item);
// Where the cell's picture is: the picture, else its preview.
std::optional<std::string> pictureAddress(const WardrobeItem& item);
// The prop pressing a cell puts on; nothing for a waiting item or once three slots are filled.
std::optional<Prop> propFor(const WardrobeItem& item, const std::vector<PropSlot>& propSlots);
// A chosen file's name without its extension, at most 24 characters.
std::string nameOfFile(std::string_view path);
// What a name field keeps of what was typed.
std::string typedName(std::string_view typed);
// The stand-in that is saved: ⭐ for an empty field.
std::string savedEmoji(std::string_view standIn);
// The notice after saving: nothing once approved, else that it waits for an operator.
std::optional<Sentence> savedNote(const MediaInfo& media, std::string_view name);

} // namespace velmorin::WardrobeRules
