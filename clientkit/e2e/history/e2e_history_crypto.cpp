/*
 * Seals lists of messages into chunks and the history key into a backup, both with AES-GCM and
 * base64. A chunk is sealed under the key the caller passes and bound to its id, so opening it
 * needs the same key and the same id. A backup is sealed under a key derived from the phrase.
 * Failures to open differ by design of the interface: `openChunk` throws, while `unwrap` returns
 * nothing.
 */
#include "clientkit/e2e/history/e2e_history_crypto.hpp"

#include "clientkit/e2e/core/e2e_error.hpp"
#include "crypto/aead/aes_gcm.hpp"
#include "crypto/encoding/base64.hpp"
#include "crypto/encoding/hex.hpp"
#include "crypto/hash/digest.hpp"
#include "crypto/kdf/hkdf.hpp"
#include "crypto/random/secure_random.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velmorin::E2ECryptoRandom {

crypto::Bytes bytes(std::size_t count) {
    return crypto::randomBytes(count);
}

} // namespace velmorin::E2ECryptoRandom

namespace velmorin::E2EHistoryCrypto {
namespace {

// The label followed by the chunk id. The label's length is fixed, so the two parts cannot run
// into each other in more than one way.
crypto::Bytes chunkAssociatedData(std::string_view id) {
    // Sized once and copied into: GCC 12 at -O2 misreads a growing insert as out of bounds.
    crypto::Bytes out(chunkLabel.size() + id.size());
    // The inner copy writes the label and returns the position just after it, where the id begins.
    std::copy(id.begin(), id.end(), std::copy(chunkLabel.begin(), chunkLabel.end(), out.begin()));
    return out;
}

// Derives the 32-byte key from the decoded entropy and not from the typed text, so an abbreviated
// or upper-case phrase gives the same key as the full one. Changing the salt or the length would
// make existing backups impossible to open.
std::optional<crypto::Bytes> phraseKey(std::string_view typed) {
    const auto bits = entropy(typed);
    if (!bits) {
        return std::nullopt;
    }
    return crypto::hkdfSha256({.secret = *bits, .salt = crypto::asBytes(backupLabel), .info = {}}, 32);
}

} // namespace

// Eight bytes of the digest become 16 hex digits.
std::string keyID(crypto::ByteView key) {
    const auto digest = crypto::sha256(key);
    return crypto::hexEncode(crypto::ByteView(digest).first(8));
}

std::string sealChunk(const std::vector<E2EReceived>& entries, std::string_view id, crypto::ByteView key) {
    const std::string json = E2EReceived::encodedList(entries);
    return crypto::base64Encode(
        crypto::aesGcmSealCombined(crypto::AesGcmKey(key), crypto::asBytes(json), chunkAssociatedData(id)));
}

std::vector<E2EReceived> openChunk(std::string_view text, std::string_view id, crypto::ByteView key) {
    try {
        const auto box = crypto::base64Decode(text);
        if (!box) {
            fail(E2EError::cannotDecrypt);
        }
        const crypto::Bytes json =
            crypto::aesGcmOpenCombined(crypto::AesGcmKey(key), *box, chunkAssociatedData(id));
        return E2EReceived::decodedList(
            std::string_view(reinterpret_cast<const char*>(json.data()), json.size()));
    } catch (const E2EFailure&) {
        // Must come before the general handler, so that a failure already carrying an `E2EError`
        // keeps its own code.
        throw;
    } catch (const std::exception&) {
        // A wrong key length, a box that does not open and JSON that is not a list of messages alike.
        fail(E2EError::cannotDecrypt);
    }
}

std::string wrap(crypto::ByteView historyKey, std::string_view phrase) {
    const auto key = phraseKey(phrase);
    if (!key) {
        fail(E2EError::badKey);
    }
    return crypto::base64Encode(
        crypto::aesGcmSealCombined(crypto::AesGcmKey(*key), historyKey, crypto::asBytes(backupLabel)));
}

// A wrong but well-formed phrase passes the checksum and derives a different key; it is the
// authentication of the box that turns it away, which ends in the handler below.
std::optional<crypto::Bytes> unwrap(std::string_view wrapped, std::string_view phrase) {
    const auto key = phraseKey(phrase);
    const auto box = crypto::base64Decode(wrapped);
    if (!key || !box) {
        return std::nullopt;
    }
    try {
        return crypto::aesGcmOpenCombined(crypto::AesGcmKey(*key), *box, crypto::asBytes(backupLabel));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace velmorin::E2EHistoryCrypto
