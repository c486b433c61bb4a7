#pragma once
// Rules the skin and sound-pack readers share: which archive entries to ignore, what a plain file
// name inside a package is, and how limits read in their sentences.
#include "protocol/records/outside_words.hpp"
#include "protocol/records/sentence.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::packages {

// The parts of an entry name between "/", empty parts left out.
std::vector<std::string_view> pathComponents(std::string_view name);

// Entries a package reader never looks at: the resource copies under "__MACOSX/" and any path with a
// component beginning with "." (hidden files, "." and "..").
bool isIgnoredEntry(std::string_view name);

// A plain file name: 1 to 64 bytes of ASCII letters, digits, spaces, ".", "_" and "-", not starting
// with ".", whose lower-cased extension is one of `extensions`. It can never hold a "/" or "\".
bool isPlainFileName(std::string_view name, std::span<const std::string_view> extensions);

// A member-facing text of 1 to `limit` characters on one clean line.
bool isOneLine(std::string_view text, int64_t limit);

// The first of name (64), author (64) and version (16) that is not one line of 1 to that many
// characters, as "<owner> name is 1 to 64 characters on one line."; an absent author or version passes.
std::optional<std::string> identityTextProblem(std::string_view owner, const OutsideWords& name,
                                               const std::optional<OutsideWords>& author,
                                               const std::optional<std::string>& version);

// A byte limit in whole millions, as the sentences show it ("8" for 8,000,000).
std::string wholeMillions(int64_t bytes);

// A name from the package between the curly quotation marks the sentences use, as an outside piece.
Sentence quoted(std::string_view text);

// True for an entry named exactly `manifestName` or ending in "/" + `manifestName`.
bool isManifestEntry(std::string_view name, std::string_view manifestName);

} // namespace velmorin::packages
