#pragma once
// The gallery's wording, shared by the gallery sheet and the locker summary, and the other rules of
// those two views: plain functions of the records they show.
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/locker/locker.hpp"
#include "protocol/records/media/gallery_item.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct GalleryText {
    GalleryText() = delete;

    // The status line of one of the member's own shares; empty for a status word of another kind.
    static std::string status(const GalleryItem& item);
    // The label of the button that gets a share; nothing when the locker holds this very version.
    static std::optional<Sentence> getLabel(const GalleryItem& item, const std::vector<LockerItem>& locker);
    // Awaiting approval or shown in the gallery.
    static bool isActive(const GalleryItem& item);

    // The gallery sheet.
    static Sentence byline(const GalleryItem& item);
    static std::string getNote(bool hasGetLabel);
    static Sentence reportTitle(const std::optional<GalleryItem>& item);
    static constexpr const char* reportMessage =
        "Someone else's work, offensive, or spam? The operators will look at it.";
    static constexpr const char* reportedLine = "Reported. Thanks: the operators will look at it.";
    // The member's note, trimmed; nothing when only white space was typed.
    static std::optional<std::string> note(const std::string& typed);

    // The locker summary.
    static std::string summary(std::size_t items, int64_t used, int64_t quota);
    static Sentence itemLine(const LockerItem& item);
    static Sentence shareTitle(const LockerItem& item);
    static std::string shareMessage(const LockerItem& item);
    static constexpr const char* galleryLink = "Skins and sounds others made: the gallery";
};

} // namespace velmorin
