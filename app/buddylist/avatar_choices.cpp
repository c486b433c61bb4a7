/*
 * Holds the emoji offered as avatars, and the rule and wording for typing another or using a
 * picture.
 */
#include "app/buddylist/avatar_choices.hpp"

#include "protocol/unicode/unicode.hpp"

namespace velmorin::AvatarChoices {

// An entry may be more than one code point, as the star with its variation selector is, so handle
// each as a string. The size has to follow the list: a shorter list would leave empty entries at
// the end.
const std::array<std::string_view, 32> grid{
    "\U0001F60E", "\U0001F47E",   "\U0001F438", "\U0001F98A", "\U0001F916", "\U0001F47B", "\U0001F431",
    "\U0001F335", "\U0001F355",   "\U0001F4BE", "\U0001F436", "\U0001F43C", "\U0001F984", "\U0001F419",
    "\U0001F996", "\U0001F427",   "\U0001F3B8", "\U0001F3AE", "\U0001F4DF", "\U0001F6F9", "\U0001F308",
    "\U0001F525", "\u2B50\uFE0F", "\U0001F369", "\U0001F9C3", "\U0001F344", "\U0001FA90", "\U0001F9D9",
    "\U0001F977", "\U0001F9DB",   "\U0001F920", "\U0001F978",
};

std::optional<std::string> typedEmoji(const std::string& typed) {
    if (typed.empty()) {
        return std::nullopt;
    }
    // Cut by grapheme, so an emoji made of several code points stays whole.
    return unicode::graphemePrefix(typed, 1);
}

std::optional<std::string_view> useNotYet(const std::string& typed) {
    // Asks typedEmoji() itself, so the reason shown and what is accepted cannot differ.
    if (!typedEmoji(typed)) {
        return "Type an emoji to use it.";
    }
    return std::nullopt;
}

std::string iconNote(const std::optional<MediaInfo>& icon) {
    // Any other status, and no icon at all, gets the general text.
    if (icon && icon->status == "pending") {
        return "Only you see it until an operator approves it. Everyone else sees your emoji until then.";
    }
    return "A small picture instead of your emoji. Choose any picture, then the square of it to use. "
           "Animated GIFs "
           "work too.";
}

std::string pictureButtonTitle(const std::optional<MediaInfo>& icon) {
    // A picture still pending counts as one to change.
    return icon ? "Change Picture\u2026" : "Use a Picture\u2026";
}

} // namespace velmorin::AvatarChoices
