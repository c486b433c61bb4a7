/*
 * Turns gallery and locker records into the words and small decisions that the gallery views show,
 * keeping no state between calls. Names from the records go in as placeholders of a Sentence and
 * are not joined into plain strings. Some answers build on one another: getNote takes whether
 * getLabel gave a label, so the note and the button agree, and isActive decides from the same
 * status words that status puts into a line.
 */
#include "app/appearance/gallery_text.hpp"

#include "protocol/unicode/unicode.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velmorin {
namespace {

std::string withReason(std::string text, const std::optional<std::string>& reason) {
    return reason ? text + ": " + *reason : text;
}

// Compares with six ASCII characters directly, so a byte of a multi-byte UTF-8 character never
// counts as white space, and a negative char does no harm, as it could with std::isspace.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::string GalleryText::status(const GalleryItem& item) {
    if (item.status == Gallery::waiting) {
        return "Shared: waiting for the operators to look at it";
    }
    if (item.status == Gallery::published) {
        if (item.gets == 1) {
            return "In the gallery: 1 member has it";
        }
        // A count of zero or less shows no number at all; 3 gives "In the gallery: 3 members have
        // it".
        return item.gets <= 0 ? std::string("In the gallery")
                              : "In the gallery: " + std::to_string(item.gets) + " members have it";
    }
    if (item.status == Gallery::rejected) {
        return withReason("Not approved for the gallery", OutsideText::bytes(item.reason));
    }
    if (item.status == Gallery::removed) {
        return withReason("Taken down from the gallery", OutsideText::bytes(item.reason));
    }
    return {};
}

std::optional<Sentence> GalleryText::getLabel(const GalleryItem& item,
                                              const std::vector<LockerItem>& locker) {
    // Kind and id together identify an item: a sound pack with the same id as a skin is no match.
    const auto held = std::ranges::find_if(
        locker, [&](const LockerItem& mine) { return mine.kind == item.kind && mine.id == item.id; });
    if (held == locker.end()) {
        return Sentence("Get");
    }
    // The same item with another hash is another version. Getting it would replace the member's
    // copy, so the label below names the held copy and not the share.
    if (held->hash == item.hash) {
        return std::nullopt;
    }
    return Sentence::of("Replace Your \u201C%1\u201D", {held->name});
}

bool GalleryText::isActive(const GalleryItem& item) {
    return item.status == Gallery::waiting || item.status == Gallery::published;
}

Sentence GalleryText::byline(const GalleryItem& item) {
    Sentence line = Sentence(item.kind == Locker::skin ? "Skin" : "Sound pack") +
                    Sentence::of(" \u00B7 shared by %1", {item.sharer});
    // The maker is named only when it differs from the sharer by more than case: shared by "Ana"
    // and made by "ana" ends after the sharer.
    if (item.author && !OutsideText::sameIgnoringCase(*item.author, item.sharer)) {
        line += Sentence::of(" \u00B7 made by %1", {*item.author});
    }
    return line;
}

std::string GalleryText::getNote(bool hasGetLabel) {
    return hasGetLabel ? "Get puts it in your locker, so all your devices install it."
                       : "It's in your locker already.";
}

Sentence GalleryText::reportTitle(const std::optional<GalleryItem>& item) {
    return Sentence::of("Report \u201C%1\u201D?", {item ? item->name : OutsideWords()});
}

std::optional<std::string> GalleryText::note(const std::string& typed) {
    const auto first = std::ranges::find_if_not(typed, isSpace);
    // base() of the reverse search points one past the last character that isn't white space, so
    // first and last enclose the trimmed text: for "  hi " they are at 2 and 4. With nothing but
    // white space first is the end and last the beginning, and with empty input they are equal;
    // the test below catches both.
    const auto last = std::find_if_not(typed.rbegin(), typed.rend(), isSpace).base();
    if (first >= last) {
        return std::nullopt;
    }
    return std::string(first, last);
}

std::string GalleryText::summary(std::size_t items, int64_t used, int64_t quota) {
    // fmt rounds the binary value, as "%.1f" does, whatever the locale.
    return fmt::format(
        "Your locker keeps your skins and sound packs for all your devices: {} of {}, {:.1f} of {} MB.",
        items, Locker::maxItems, static_cast<double>(used) / 1'000'000.0, quota / 1'000'000);
}

Sentence GalleryText::itemLine(const LockerItem& item) {
    return Sentence::of("%1 (", {item.name}) +
           Sentence::words(item.kind == Locker::skin ? "skin)" : "sound pack)");
}

Sentence GalleryText::shareTitle(const LockerItem& item) {
    return Sentence::of("Share \u201C%1\u201D?", {item.name});
}

std::string GalleryText::shareMessage(const LockerItem& item) {
    std::string message = "It goes in the gallery with your screen name, for anyone to see and get. Only "
                          "share what you made, or "
                          "have permission to share: pictures, fonts, and sounds included. The operators "
                          "look at everything before "
                          "it appears, and take down what isn't yours or breaks the house rules.";
    if (item.kind == Locker::skin) {
        message += " A skin needs a preview.png.";
    }
    return message;
}

} // namespace velmorin
