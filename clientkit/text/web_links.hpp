#pragma once
// The web links of a message: "http://", "https://" and "www." runs, cut before trailing punctuation
// and an unmatched closing parenthesis. Positions are UTF-16 code units of the text and always fall
// between characters (grapheme clusters).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::StyledText {

struct WebLink {
    int64_t from = 0;
    int64_t to = 0; // exclusive
    // What the link opens, as written; a "www." link gets "https://" in front.
    std::string url;

    bool operator==(const WebLink&) const = default;
};

std::vector<WebLink> webLinks(std::string_view text);

// The text of a found link without trailing ". , ! ? ; : ' \" * _ ~" and without a closing round
// parenthesis that no opening one matches.
std::string_view trimmed(std::string_view link);

} // namespace velmorin::StyledText
