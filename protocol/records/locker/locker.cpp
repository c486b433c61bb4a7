#include "protocol/records/locker/locker.hpp"

#include "crypto/encoding/hex.hpp"
#include "crypto/hash/digest.hpp"

namespace velmorin::Locker {

int64_t parts(int64_t size) { return size <= 0 ? 1 : (size + (chunkSize - 1)) / chunkSize; }

int64_t maxBytes(std::string_view kind) { return kind == skin ? 8'000'000 : 5'000'000; }

std::string hash(crypto::ByteView data) { return crypto::hexEncode(crypto::sha256(data)); }

} // namespace velmorin::Locker
