/*
 * Describes an uploaded picture as plain data, with no behaviour of its own. The table from
 * fields() pairs each data member with the key it is carried under, so a new member stays out of
 * the record until it is listed there. The words and limits are constants shared by code that
 * includes the header; building or filling a record checks none of them.
 */
#pragma once
// One uploaded picture (a buddy icon, a prop or a room backdrop) and the service's upload limits.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct MediaInfo {
    std::string id;
    // Open sets of words: others are carried as received.
    std::string kind;
    int64_t width = 0;
    int64_t height = 0;
    int64_t bytes = 0;
    OutsideWords status;
    // Optional, so a picture without an address differs from one whose address is an empty text.
    std::optional<std::string> url;
    std::optional<std::string> previewURL;
    std::optional<int64_t> frames;

    static constexpr std::string_view icon = "icon";
    static constexpr std::string_view prop = "prop";
    static constexpr std::string_view backdrop = "backdrop";

    static constexpr std::string_view pending = "pending";
    static constexpr std::string_view approved = "approved";
    static constexpr std::string_view rejected = "rejected";

    // A picture of maximumBytes fills exactly 32 chunks (1,048,576 / 32,768), and one of
    // propMaximumBytes fills 4.
    static constexpr int64_t chunkSize = 32'768;
    static constexpr int64_t maximumBytes = 1'048'576;
    static constexpr int64_t maximumWidth = 1'600;
    static constexpr int64_t maximumHeight = 1'000;
    static constexpr int64_t propMaximumSide = 128;
    static constexpr int64_t propMaximumBytes = 131'072;
    static constexpr int64_t iconMaximumSide = 128;
    static constexpr int64_t animatedPropMaximumBytes = 262'144;
    // Room for exactly 20 pictures of maximumBytes.
    static constexpr int64_t quotaBytes = 20'971'520;

    static constexpr auto fields() {
        return Fields{
            field("id", &MediaInfo::id),         field("kind", &MediaInfo::kind),
            field("width", &MediaInfo::width),   field("height", &MediaInfo::height),
            field("bytes", &MediaInfo::bytes),   field("status", &MediaInfo::status),
            field("url", &MediaInfo::url),       field("previewURL", &MediaInfo::previewURL),
            field("frames", &MediaInfo::frames),
        };
    }
};

} // namespace velmorin
