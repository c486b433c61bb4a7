/*
 * Computes and checks two HMAC-SHA256 tags, the second built over the first: the commitment covers
 * the payload, and the stamp covers a message ending in that commitment. Making and checking a
 * stamp both go through stampMessage, so the two sides cannot drift apart in layout.
 */
#include "protocol/records/encryption/franking.hpp"

#include <fmt/format.h>

namespace velmorin::Franking {

crypto::HmacSha256Tag commitment(crypto::ByteView payload, crypto::ByteView key) {
    return crypto::hmacSha256(key, payload);
}

bool isCommitment(crypto::ByteView commitment, crypto::ByteView payload, crypto::ByteView key) {
    return crypto::hmacSha256Verify(key, payload, commitment);
}

// The label ends in its own newline, so the sender follows it directly: from 7, to 12, id "ab" and
// at 5 give the label, then "7\n12\nab\n5\n", then the commitment. Changing any byte here
// invalidates stamps already issued.
crypto::Bytes stampMessage(crypto::ByteView commitment, int64_t from, int64_t to, std::string_view id,
                           int64_t at) {
    // fmt writes integers in plain decimal whatever the process locale says.
    const std::string lines = fmt::format("{}{}\n{}\n{}\n{}\n", stampLabel, from, to, id, at);
    crypto::Bytes message(lines.begin(), lines.end());
    message.insert(message.end(), commitment.begin(), commitment.end());
    return message;
}

crypto::HmacSha256Tag stamp(crypto::ByteView commitment, int64_t from, int64_t to, std::string_view id,
                            int64_t at, crypto::ByteView serverKey) {
    return crypto::hmacSha256(serverKey, stampMessage(commitment, from, to, id, at));
}

bool isStamp(crypto::ByteView stamp, crypto::ByteView commitment, int64_t from, int64_t to,
             std::string_view id, int64_t at, crypto::ByteView serverKey) {
    return crypto::hmacSha256Verify(serverKey, stampMessage(commitment, from, to, id, at), stamp);
}

} // namespace velmorin::Franking
