#pragma once
// The cryptography of the history the member's devices share: the history key's id, sealed chunks of
// messages, the 15-word backup phrase and the history key wrapped under it. Nothing here touches the network
// or the store. The two labels are part of every chunk and backup kept on the service: never change them.
#include "clientkit/e2e/core/e2e_date.hpp"
#include "crypto/bytes.hpp"
#include "protocol/records/encryption/e2e_received.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::E2ECryptoRandom {

// Secure random bytes; a failing generator ends the process, never a weaker source.
crypto::Bytes bytes(std::size_t count);

} // namespace velmorin::E2ECryptoRandom

namespace velmorin::E2EHistoryCrypto {

inline constexpr std::string_view chunkLabel = "Velmorin history v1\n";
inline constexpr std::string_view backupLabel = "Velmorin history backup v1";
static_assert(chunkLabel.size() == 20 && backupLabel.size() == 26);

inline constexpr std::size_t entropyBytes = 20;
inline constexpr std::size_t phraseWords = 15;

// The first 8 bytes of SHA-256 of the key in lower-case hex: names a key without revealing it.
std::string keyID(crypto::ByteView key);
// "<ms since 1970>-<first 8 letters or numbers of the device id>-<6 random hex digits>"; every upload gets
// a new one, and it is bound into the chunk.
std::string chunkID(std::string_view device, E2EDate now);

// Base64 of nonce ‖ ciphertext ‖ tag of the entries' JSON, authenticated with the label and the chunk id.
// Coding and sealing errors pass through.
std::string sealChunk(const std::vector<E2EReceived>& entries, std::string_view id, crypto::ByteView key);
// cannotDecrypt for every failure: base64, box, authentication, JSON.
std::vector<E2EReceived> openChunk(std::string_view text, std::string_view id, crypto::ByteView key);

std::string newPhrase();
// The phrase of exactly 20 bytes of entropy; any other length is a programming error and ends the process.
std::string phrase(crypto::ByteView entropy);
// The list word a typed word stands for: the word itself, or a word it abbreviates (at least four letters)
// or extends.
std::optional<std::string_view> wordMatching(std::string_view typed);
// The 20 bytes of a typed phrase: any run of non-letters separates words, there must be exactly 15, and the
// checksum must match.
std::optional<crypto::Bytes> entropy(std::string_view typed);
// The phrase as it should be written: lower case, single spaces, every word in full.
std::optional<std::string> normalized(std::string_view typed);

// Base64 of the history key sealed under the phrase's key; badKey when the phrase is not valid.
std::string wrap(crypto::ByteView historyKey, std::string_view phrase);
// The key, or nothing for an invalid phrase, bad base64 or a box that does not open.
std::optional<crypto::Bytes> unwrap(std::string_view wrapped, std::string_view phrase);

} // namespace velmorin::E2EHistoryCrypto
