/*
 * Makes and recognises share ids, reads them out of gallery links and extracts a display author
 * from a package file. Ids from newShareID satisfy isShareID, which also judges the piece that
 * share takes from a link. The author path unpacks the package by kind, then trims and shortens
 * the name; anything unusable becomes an empty result instead of an exception for the package
 * problems caught here.
 */
#include "protocol/records/gallery/gallery.hpp"

#include "crypto/random/secure_random.hpp"
#include "protocol/packages/skins/skins.hpp"
#include "protocol/packages/sounds/sound_packs.hpp"
#include "protocol/records/locker/locker.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>

namespace velmorin::Gallery {

std::string newShareID() {
    std::string id;
    for (std::size_t i = 0; i < shareIDLength; ++i) {
        uint64_t r = 0;
        for (uint8_t byte : crypto::randomBytes(8)) {
            // Eight random bytes are packed into one 64-bit number, the first byte ending up
            // highest.
            r = (r << 8) | byte;
        }
        // The top five bits: the high word of r × 32, so every character is equally likely.
        id += alphabet[r >> 59];
    }
    return id;
}

bool isShareID(std::string_view text) {
    // The alphabet is ASCII, so eight characters of it are exactly eight bytes of it.
    return text.size() == shareIDLength && text.find_first_not_of(alphabet) == std::string_view::npos;
}

std::optional<std::string> share(std::string_view link) {
    const auto url = boost::urls::parse_uri(link);
    if (!url || unicode::lowercased(url->scheme()) != "velmorin" || !url->has_authority() ||
        unicode::lowercased(url->host()) != "gallery") {
        return std::nullopt;
    }
    const std::string path = url->path();
    std::string_view rest = path;
    std::string_view candidate;
    // Skips empty pieces: "//abcd2345/x" drops two slashes and stops at "abcd2345", and what
    // follows is ignored. A path of only slashes leaves the candidate empty, which the id check
    // refuses.
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        candidate = rest.substr(0, slash);
        if (!candidate.empty() || slash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    if (!isShareID(candidate)) {
        return std::nullopt;
    }
    return std::string(candidate);
}

namespace {

constexpr std::size_t authorLength = 64;

std::optional<std::string> packageAuthor(std::string_view kind, crypto::ByteView data) {
    try {
        if (kind == Locker::skin) {
            const auto author = Skins::unpack(data).manifest.author;
            return author ? std::optional(utf8Of(*author)) : std::nullopt;
        }
        if (kind == Locker::sounds) {
            const auto author = SoundPacks::unpack(data).manifest.author;
            return author ? std::optional(utf8Of(*author)) : std::nullopt;
        }
    } catch (const Skins::Problem&) {
    } catch (const SoundPacks::Problem&) {
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> author(std::string_view kind, crypto::ByteView data) {
    const std::optional<std::string> found = packageAuthor(kind, data);
    if (!found) {
        return std::nullopt;
    }
    std::u32string scalars = unicode::scalars(*found);
    const auto keep = [](char32_t c) { return !unicode::isWhiteSpace(c); };
    const auto first = std::find_if(scalars.begin(), scalars.end(), keep);
    // base() turns the reverse position into the one just past the last kept character. For text
    // of only white space, first is the end and last the beginning, so the test below catches it,
    // as it does empty text.
    const auto last = std::find_if(scalars.rbegin(), scalars.rend(), keep).base();
    if (first >= last) {
        return std::nullopt;
    }
    // Trimming comes before the cut, so leading space does not use up the length, and cutting by
    // grapheme keeps a combined character whole.
    return unicode::graphemePrefix(unicode::fromScalars(std::u32string(first, last)), authorLength);
}

} // namespace velmorin::Gallery
