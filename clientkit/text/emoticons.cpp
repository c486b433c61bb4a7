#include "clientkit/text/emoticons.hpp"

#include "clientkit/text/character.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin::Emoticons {

const std::map<std::string, std::string, std::less<>>& table() {
    static const std::map<std::string, std::string, std::less<>> entries{
        {":-)", "\U0001F642"},  {":)", "\U0001F642"},  {";-)", "\U0001F609"}, {";)", "\U0001F609"},
        {":-(", "\U0001F641"},  {":(", "\U0001F641"},  {":'(", "\U0001F622"}, {":-D", "\U0001F604"},
        {":D", "\U0001F604"},   {"XD", "\U0001F606"},  {"xD", "\U0001F606"},  {":-P", "\U0001F61B"},
        {":P", "\U0001F61B"},   {":-p", "\U0001F61B"}, {":p", "\U0001F61B"},  {":-O", "\U0001F62E"},
        {":O", "\U0001F62E"},   {":-o", "\U0001F62E"}, {":o", "\U0001F62E"},  {"B-)", "\U0001F60E"},
        {"8-)", "\U0001F60E"},  {":-/", "\U0001F615"}, {":-*", "\U0001F618"}, {":*", "\U0001F618"},
        {"<3", "\u2764\uFE0F"}, {"</3", "\U0001F494"}, {">:(", "\U0001F620"}, {"O:-)", "\U0001F607"},
        {"O:)", "\U0001F607"},  {"^_^", "\U0001F60A"}, {"-_-", "\U0001F611"}, {"o_O", "\U0001F633"},
        {"O_o", "\U0001F633"},  {":-|", "\U0001F610"}, {":|", "\U0001F610"},
    };
    return entries;
}

namespace {
constexpr std::string_view trailingMarks = ".,!?";

std::size_t longestEmoticon() {
    static const std::size_t longest = [] {
        std::size_t most = 0;
        for (const auto& [emoticon, emoji] : table()) {
            most = std::max(most, emoticon.size());
        }
        return most;
    }();
    return longest;
}
} // namespace

Candidate candidate(std::string_view word) {
    const std::vector<std::size_t> bounds = unicode::graphemeBoundaries(word);
    // bounds holds the start of each character and the end; characters = bounds.size() - 1.
    std::size_t characters = bounds.empty() ? 0 : bounds.size() - 1;
    while (characters > 0) {
        const std::string_view last =
            word.substr(bounds[characters - 1], bounds[characters] - bounds[characters - 1]);
        if (last.size() != 1 || trailingMarks.find(last[0]) == std::string_view::npos) {
            break;
        }
        // What is longer than every emoticon is none, and isn't looked up.
        if (characters < 2 || (bounds[characters] <= longestEmoticon() &&
                               table().contains(word.substr(0, bounds[characters])))) {
            break;
        }
        --characters;
    }
    const std::size_t end = characters == 0 ? 0 : bounds[characters];
    return {word.substr(0, end), word.substr(end)};
}

namespace {

// True when no emoticon can be the word with its trailing marks taken away: what is left is longer
// than any emoticon. A long word is thus passed over without working out its characters.
bool tooLongForAnEmoticon(std::string_view word) {
    const std::size_t kept = word.find_last_not_of(trailingMarks);
    return kept != std::string_view::npos && kept + 1 > longestEmoticon();
}

} // namespace

std::string apply(std::string_view text) {
    std::string output;
    output.reserve(text.size());
    const auto finish = [&](std::string_view word) {
        if (word.empty()) {
            return;
        }
        if (tooLongForAnEmoticon(word)) {
            output += word;
            return;
        }
        // A word that doesn't end in a mark is its own candidate: its characters needn't be found.
        if (trailingMarks.find(word.back()) == std::string_view::npos) {
            const auto emoji = table().find(word);
            output += emoji == table().end() ? word : std::string_view(emoji->second);
            return;
        }
        const Candidate found = candidate(word);
        const auto emoji = table().find(found.word);
        output += emoji == table().end() ? found.word : std::string_view(emoji->second);
        output += found.trailing;
    };
    // A character a byte: the short pieces of a long line need no table of their characters.
    const bool bytewise = unicode::eachByteIsACharacter(text);
    const std::vector<std::size_t> bounds =
        bytewise ? std::vector<std::size_t>{} : unicode::graphemeBoundaries(text);
    const std::size_t count = bytewise ? text.size() : bounds.size() - 1;
    const auto start = [&](std::size_t i) { return bytewise ? i : bounds[i]; };
    std::size_t wordStart = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view current = text.substr(start(i), start(i + 1) - start(i));
        if (character::isWhiteSpace(current)) {
            finish(text.substr(wordStart, start(i) - wordStart));
            output += current;
            wordStart = start(i + 1);
        }
    }
    finish(text.substr(wordStart));
    return output;
}

} // namespace velmorin::Emoticons
