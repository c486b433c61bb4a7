#pragma once
// A gallery share as the operators' gallery pane lists it: the share as everyone sees it, and beside it
// what only operators see.
#include "protocol/records/media/gallery_item.hpp"
#include "protocol/records/outside_words.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct AdminGalleryShare {
    // Its status is the share's: one of the Gallery words.
    GalleryItem item;
    int64_t sharerNumber = 0;
    // A public share with open reports counts as reported.
    int64_t openReports = 0;
    // The web address of its preview picture.
    std::optional<std::string> preview;
    // When an operator last approved, turned down or took down the share, and who.
    std::optional<int64_t> decidedAt;
    std::optional<OutsideWords> decidedBy;

    const std::string& id() const { return item.share; }

    static constexpr auto fields() {
        return Fields{
            field("item", &AdminGalleryShare::item),
            field("sharerNumber", &AdminGalleryShare::sharerNumber),
            field("openReports", &AdminGalleryShare::openReports),
            field("preview", &AdminGalleryShare::preview),
            field("decidedAt", &AdminGalleryShare::decidedAt),
            field("decidedBy", &AdminGalleryShare::decidedBy),
        };
    }
};

} // namespace velmorin
