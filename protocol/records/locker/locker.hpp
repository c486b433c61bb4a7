#pragma once
// A member's store of skins and sound packs on the server, installed on every device the member signs
// on with. Items are matched by kind and id, and a kept package is the locker's one when its content
// hash text equals the item's exactly.
#include "crypto/bytes.hpp"
#include "protocol/packages/package_problem.hpp"
#include "protocol/records/coding/record.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmorin {

struct LockerItem {
    // "skin" or "sounds"; any other word is carried as received.
    std::string kind;
    // The package's own id: the item's identity in lists.
    std::string id;
    OutsideWords name;
    std::string hash;
    int64_t bytes = 0;
    int64_t at = 0;

    // A skin and a sound pack may share an id but never a key.
    std::string key() const { return kind + "/" + id; }

    static constexpr auto fields() {
        return Fields{field("kind", &LockerItem::kind),   field("id", &LockerItem::id),
                      field("name", &LockerItem::name),   field("hash", &LockerItem::hash),
                      field("bytes", &LockerItem::bytes), field("at", &LockerItem::at)};
    }
};

namespace Locker {

inline constexpr std::string_view skin = "skin";
inline constexpr std::string_view sounds = "sounds";
inline constexpr std::array<std::string_view, 2> kinds{skin, sounds};
inline constexpr int64_t maxItems = 10;
inline constexpr int64_t quota = 25'000'000;
inline constexpr int64_t chunkSize = 32'768;

using Problem = PackageProblem<struct LockerProblemTag>;

// The number of chunkSize pieces a file of that size travels in; an empty file is still one piece.
int64_t parts(int64_t size);
// The largest package file of the kind: the skin unpacker's limit for "skin", else the sound packs'.
int64_t maxBytes(std::string_view kind);
// SHA-256 of the file as 64 lower-case hexadecimal digits.
std::string hash(crypto::ByteView data);

// What the locker item for a package file carries.
struct CheckedPackage {
    std::string id;
    OutsideWords name;
};
// Unpacks the file as the kind says and gives its id and name; a kind other than "skin" or "sounds",
// or a package the unpacker refuses, throws a Problem with the sentence for the member.
CheckedPackage check(std::string_view kind, crypto::ByteView data);

} // namespace Locker
} // namespace velmorin
