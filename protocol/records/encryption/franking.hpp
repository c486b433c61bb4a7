#pragma once
// Message franking: a commitment binds an encrypted message's payload to a per-message key, and the
// service's stamp binds the commitment to sender, recipient, message id and time. Together they let a
// member prove to the operators what another member sent them. Only the service holds the stamp key.
#include "crypto/bytes.hpp"
#include "crypto/mac/hmac.hpp"

#include <cstdint>
#include <string_view>

namespace velmorin::Franking {

inline constexpr std::size_t keyBytes = 32;
inline constexpr std::size_t commitmentBytes = 32;
// The fixed 21-byte label at the front of every stamp message.
inline constexpr std::string_view stampLabel = "velmorin franking v1\n";
static_assert(stampLabel.size() == 21);

// HMAC-SHA256 of the payload under the franking key.
crypto::HmacSha256Tag commitment(crypto::ByteView payload, crypto::ByteView key);
// Compared in constant time; any length other than 32 bytes is not a commitment.
bool isCommitment(crypto::ByteView commitment, crypto::ByteView payload, crypto::ByteView key);

// The bytes a stamp covers: the label, then sender, recipient, identifier and time each as a line,
// then the raw commitment bytes.
crypto::Bytes stampMessage(crypto::ByteView commitment, int64_t from, int64_t to, std::string_view id,
                           int64_t at);
crypto::HmacSha256Tag stamp(crypto::ByteView commitment, int64_t from, int64_t to, std::string_view id,
                            int64_t at, crypto::ByteView serverKey);
bool isStamp(crypto::ByteView stamp, crypto::ByteView commitment, int64_t from, int64_t to,
             std::string_view id, int64_t at, crypto::ByteView serverKey);

} // namespace velmorin::Franking
