/*
 * Stateless rules for wardrobe items and for a new picture before it is saved: each function turns
 * an item, a media record or typed text into a yes or no, some words, or the prop to wear.
 * Approval is the test behind wearable, and tooltip and propFor both go through it; savedNote
 * applies the same test to a media record. Names taken from a file and names typed by hand both
 * end in typedName, so one length limit holds for the two.
 */
#include "app/rooms/wardrobe_rules.hpp"

#include "app/widgets/text/outside_text.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin::WardrobeRules {

bool wearable(const WardrobeItem& item) {
    return item.media.status == MediaInfo::approved;
}

bool removable(const WardrobeItem& item) {
    return item.source != WardrobeItem::starter;
}

// Waiting is tested first, so an unapproved item says so even when it is a starter or came from
// someone.
std::string tooltip(const WardrobeItem& item) {
    if (!wearable(item)) {
        return std::string(waitingTip);
    }
    if (item.source == WardrobeItem::starter) {
        return std::string(starterTip);
    }
    if (item.from) {
        return OutsideText::shownSentenceUtf8(Sentence::of("From %1", {*item.from}));
    }
    return std::string(yoursTip);
}

std::string label(const WardrobeItem& item) {
    return item.name.empty() ? OutsideText::bytes(item.emoji) : OutsideText::bytes(item.name);
}

std::optional<std::string> pictureAddress(const WardrobeItem& item) {
    return item.media.url ? item.media.url : item.media.previewURL;
}

std::optional<Prop> propFor(const WardrobeItem& item, const std::vector<PropSlot>& propSlots) {
    if (!wearable(item) || !PropsSheetRules::canAdd(propSlots)) {
        return std::nullopt;
    }
    return Prop{.emoji = item.emoji, .x = 0, .y = 0, .media = item.media.id, .url = item.media.url};
}

std::string nameOfFile(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    // For "/a/hat.v2.png" the slash leaves "hat.v2.png" and the last dot leaves "hat.v2".
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The last extension goes; a name that is all extension (".png") stays as it is.
    if (const std::size_t dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return typedName(name);
}

std::string typedName(std::string_view typed) {
    // The limit counts graphemes, not bytes, so a cut never splits an accented letter or a joined
    // emoji.
    return unicode::graphemePrefix(typed, nameLength);
}

std::string savedEmoji(std::string_view standIn) {
    return standIn.empty() ? std::string(defaultEmoji) : std::string(standIn);
}

std::optional<Sentence> savedNote(const MediaInfo& media, std::string_view name) {
    if (media.status == MediaInfo::approved) {
        return std::nullopt;
    }
    return Sentence::of("\u201C%1\u201D is waiting for an operator. You can wear it once it's approved.",
                        {name});
}

} // namespace velmorin::WardrobeRules
