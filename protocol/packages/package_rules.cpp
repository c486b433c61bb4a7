/*
 * Judges names and texts for the package readers without keeping any state. Entry names are split
 * by pathComponents, which also feeds the ignore rule; plain file names are tested byte by byte
 * and then by extension. Texts go through isOneLine, and identityTextProblem turns the first
 * failure into a finished sentence that the caller can show.
 */
#include "protocol/packages/package_rules.hpp"

#include "protocol/records/outside_bytes.hpp"
#include "protocol/records/text_limits.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin::packages {

// The views point into `name`, so its characters must outlive the result. "a//b/" gives "a" and
// "b".
std::vector<std::string_view> pathComponents(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        // The min turns npos into the size. Without it, `slash + 1` would wrap to 0 and the loop
        // would start over.
        const std::size_t slash = std::min(name.find('/', start), name.size());
        if (slash > start) {
            parts.push_back(name.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return parts;
}

bool isIgnoredEntry(std::string_view name) {
    if (name.starts_with("__MACOSX/")) {
        return true;
    }
    // This also drops names such as "a/../b", because ".." begins with a dot.
    const auto parts = pathComponents(name);
    return std::any_of(parts.begin(), parts.end(),
                       [](std::string_view part) { return part.starts_with('.'); });
}

bool isPlainFileName(std::string_view name, std::span<const std::string_view> extensions) {
    if (name.empty() || name.size() > 64 || name.starts_with('.')) {
        return false;
    }
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == ' ' || c == '.' || c == '_' || c == '-';
        if (!allowed) {
            return false;
        }
    }
    const std::size_t dot = name.rfind('.');
    // No dot, or a dot at the end, gives an empty extension. A copy is lower-cased, so "Photo.PNG"
    // matches "png"; `extensions` must hold lower-case words without the dot.
    std::string extension(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// The limit counts graphemes, not bytes, so a letter with a combining accent is one character.
bool isOneLine(std::string_view text, int64_t limit) {
    // A clean line refuses every control and separator scalar, line breaks included.
    return !text.empty() && static_cast<int64_t>(unicode::graphemeCount(text)) <= limit &&
           TextLimits::isCleanLine(text);
}

std::optional<std::string> identityTextProblem(std::string_view owner, const OutsideWords& name,
                                               const std::optional<OutsideWords>& author,
                                               const std::optional<std::string>& version) {
    // The array order decides which problem is reported first. "-" stands in for an absent value
    // because it passes the check; a value that is present but empty still fails.
    const struct {
        std::string_view label;
        std::string text;
        int64_t limit;
    } texts[] = {{"name", utf8Of(name), 64},
                 {"author", author ? utf8Of(*author) : "-", 64},
                 {"version", version.value_or("-"), 16}};
    for (const auto& [label, text, limit] : texts) {
        if (!isOneLine(text, limit)) {
            return std::string(owner) + " " + std::string(label) + " is 1 to " + std::to_string(limit) +
                   " characters on one line.";
        }
    }
    return std::nullopt;
}

std::string wholeMillions(int64_t bytes) {
    // Integer division rounds down, so 8,500,000 also reads "8".
    return std::to_string(bytes / 1'000'000);
}

Sentence quoted(std::string_view text) {
    return "\u201C" + Sentence::outside(OutsideWords(text)) + "\u201D";
}

bool isManifestEntry(std::string_view name, std::string_view manifestName) {
    // The size test comes first so that the unsigned index can't wrap. With "skin.json",
    // "my/skin.json" has its "/" at 12 - 9 - 1 = 2 and matches, while "myskin.json" has a "y"
    // there and doesn't.
    return name == manifestName || (name.size() > manifestName.size() && name.ends_with(manifestName) &&
                                    name[name.size() - manifestName.size() - 1] == '/');
}

} // namespace velmorin::packages
