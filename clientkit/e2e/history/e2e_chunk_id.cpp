// Chunk ids: time, a short piece of the device id and random digits, so two uploads never share one.
#include "clientkit/e2e/history/e2e_history_crypto.hpp"
#include "clientkit/e2e/history/letters.hpp"
#include "crypto/encoding/hex.hpp"
#include "protocol/unicode/unicode.hpp"

#include <fmt/format.h>

namespace velmorin::E2EHistoryCrypto {
namespace {

constexpr std::size_t deviceCharacters = 8;

} // namespace

std::string chunkID(std::string_view device, E2EDate now) {
    std::u32string kept;
    for (char32_t scalar : unicode::scalars(device)) {
        if (kept.size() < deviceCharacters && isLetterOrNumber(scalar)) {
            kept += scalar;
        }
    }
    return fmt::format("{}-{}-{}", now.unixMilliseconds(), unicode::fromScalars(kept),
                       crypto::hexEncode(E2ECryptoRandom::bytes(3)));
}

} // namespace velmorin::E2EHistoryCrypto
