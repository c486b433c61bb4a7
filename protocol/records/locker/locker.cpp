/*
 * Holds the locker's arithmetic and its check of package files. The check picks the unpacker by
 * kind and turns either unpacker's problem into a locker Problem, so callers handle one type.
 */
#include "protocol/records/locker/locker.hpp"

#include "crypto/encoding/hex.hpp"
#include "crypto/hash/digest.hpp"
#include "protocol/packages/skins/skins.hpp"
#include "protocol/packages/sounds/sound_packs.hpp"

namespace velmorin::Locker {

int64_t parts(int64_t size) {
    // Rounds up: 32768 bytes make one part and 32769 make two.
    return size <= 0 ? 1 : (size + (chunkSize - 1)) / chunkSize;
}

int64_t maxBytes(std::string_view kind) {
    // Any kind other than "skin" gets the sound pack limit, since kinds are not validated here.
    return kind == skin ? 8'000'000 : 5'000'000;
}

std::string hash(crypto::ByteView data) {
    return crypto::hexEncode(crypto::sha256(data));
}

CheckedPackage check(std::string_view kind, crypto::ByteView data) {
    // The unpackers' own sentences reach the member unchanged, as a locker problem.
    try {
        if (kind == skin) {
            const auto unpacked = Skins::unpack(data);
            return {unpacked.manifest.id, unpacked.manifest.name};
        }
        if (kind == sounds) {
            const auto unpacked = SoundPacks::unpack(data);
            return {unpacked.manifest.id, unpacked.manifest.name};
        }
    } catch (const Skins::Problem& problem) {
        throw Problem(problem.sentence());
    } catch (const SoundPacks::Problem& problem) {
        throw Problem(problem.sentence());
    }
    // Reached only for an unknown kind, as both known kinds return or throw above.
    throw Problem("The locker keeps skins and sound packs.");
}

} // namespace velmorin::Locker
