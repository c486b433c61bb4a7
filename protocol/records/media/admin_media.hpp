#pragma once
// One uploaded picture as the operators' pictures pane lists it.
#include "protocol/records/media/media_info.hpp"
#include "protocol/records/outside_words.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct AdminMedia {
    MediaInfo info;
    OutsideWords owner;
    int64_t ownerNumber = 0;
    int64_t uploadedAt = 0;
    // The rooms whose backdrop it is.
    std::vector<std::string> rooms;
    std::optional<OutsideWords> name;
    std::optional<OutsideWords> emoji;
    std::optional<int64_t> holders;
    // True when the prop is in the starter box every member has.
    std::optional<bool> starter;

    const std::string& id() const { return info.id; }

    static constexpr auto fields() {
        return Fields{
            field("info", &AdminMedia::info),
            field("owner", &AdminMedia::owner),
            field("ownerNumber", &AdminMedia::ownerNumber),
            field("uploadedAt", &AdminMedia::uploadedAt),
            field("rooms", &AdminMedia::rooms),
            field("name", &AdminMedia::name),
            field("emoji", &AdminMedia::emoji),
            field("holders", &AdminMedia::holders),
            field("starter", &AdminMedia::starter),
        };
    }
};

} // namespace velmorin
