#pragma once
// Typed emoticons such as ":-)" and the emoji they stand for. Only whole words count: an emoticon
// glued to other characters is left alone, trailing ".", ",", "!" and "?" aside. Words end at every
// white-space character, line breaks included, and are walked by grapheme.
#include <map>
#include <string>
#include <string_view>

namespace velmorin::Emoticons {

// Keys compare exactly, letter case included.
const std::map<std::string, std::string, std::less<>>& table();

// The part of a word that may be an emoticon, and the trailing punctuation cut off it.
struct Candidate {
    std::string_view word;
    std::string_view trailing;
};
Candidate candidate(std::string_view word);

// The text with every whole word that is an emoticon replaced by its emoji; white space, punctuation
// and everything else stay exactly as they were. For display only: sent and stored texts keep theirs.
std::string apply(std::string_view text);

} // namespace velmorin::Emoticons
