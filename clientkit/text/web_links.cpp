#include "clientkit/text/web_links.hpp"

#include "clientkit/text/link_address.hpp"
#include "clientkit/text/link_detector.hpp"
#include "protocol/unicode/ascii_folded.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace velmorin::StyledText {
namespace {

struct Prefix {
    std::string_view text;
    // Put in front of the link text to make what it opens.
    std::string_view opens;
};
constexpr std::array<Prefix, 3> prefixes{{{"https://", ""}, {"http://", ""}, {"www.", "https://"}}};

// What a trimmed link opens, or absent when it is only its prefix or not an address.
std::optional<std::string> urlOf(std::string_view link) {
    const auto prefix = std::find_if(prefixes.begin(), prefixes.end(), [&](const Prefix& p) {
        return unicode::startsWithAsciiFolded(link, p.text);
    });
    if (prefix == prefixes.end() || unicode::graphemeCount(link) <= prefix->text.size()) {
        return std::nullopt;
    }
    std::string url;
    url.reserve(prefix->opens.size() + link.size());
    url.append(prefix->opens).append(link);
    if (!isAddress(url)) {
        return std::nullopt;
    }
    return url;
}

} // namespace

std::string_view trimmed(std::string_view link) {
    static constexpr std::string_view trailing = ".,!?;:'\"*_~";
    // A character a byte: the many short links of a long line are trimmed without working out
    // their characters.
    const bool bytewise = unicode::eachByteIsACharacter(link);
    const std::vector<std::size_t> bounds =
        bytewise ? std::vector<std::size_t>{} : unicode::graphemeBoundaries(link);
    const auto start = [&](std::size_t i) { return bytewise ? i : bounds[i]; };
    std::size_t count = bytewise ? link.size() : bounds.size() - 1;
    const auto character = [&](std::size_t i) { return link.substr(start(i), start(i + 1) - start(i)); };
    // The brackets are counted once and kept in step as characters are taken off the end: counting
    // them again for each ")" would read a link of closing brackets once per bracket.
    std::size_t opening = 0;
    std::size_t closing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        opening += character(i) == "(" ? 1 : 0;
        closing += character(i) == ")" ? 1 : 0;
    }
    while (count > 0) {
        const std::string_view last = character(count - 1);
        if (last.size() == 1 && trailing.find(last[0]) != std::string_view::npos) {
            --count;
        } else if (last == ")" && opening < closing) {
            --closing;
            --count;
        } else {
            break;
        }
    }
    return link.substr(0, start(count));
}

std::vector<WebLink> webLinks(std::string_view text) {
    const std::vector<LinkDetector::Candidate> candidates = LinkDetector::candidates(text);
    std::vector<WebLink> links;
    links.reserve(candidates.size());
    std::size_t counted = 0;
    int64_t units = 0;
    for (const LinkDetector::Candidate& candidate : candidates) {
        const std::string_view link = trimmed(text.substr(candidate.begin, candidate.end - candidate.begin));
        std::optional<std::string> url = urlOf(link);
        if (!url) {
            continue;
        }
        units += static_cast<int64_t>(unicode::utf16Length(text.substr(counted, candidate.begin - counted)));
        counted = candidate.begin;
        const int64_t from = units;
        links.push_back({from, from + static_cast<int64_t>(unicode::utf16Length(link)), std::move(*url)});
    }
    return links;
}

} // namespace velmorin::StyledText
