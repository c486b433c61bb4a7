// The backup phrase: BIP-39 words for 160 bits of entropy and a 5-bit checksum, read leniently as typed.
#include "clientkit/e2e/history/bip39_words.hpp"
#include "clientkit/e2e/history/e2e_history_crypto.hpp"
#include "clientkit/e2e/history/letters.hpp"
#include "crypto/hash/digest.hpp"
#include "protocol/unicode/unicode.hpp"

#include <cstdlib>
#include <unordered_map>

namespace velmorin::E2EHistoryCrypto {
namespace {

// 11 bits number the 2048 list words exactly, and 15 words of 11 bits hold the 165 bits of entropy
// and checksum.
constexpr std::size_t bitsPerWord = 11;
constexpr std::size_t prefixLetters = 4;

// Maps each list word to its position, built on the first call and shared after that. The keys are
// views into the list itself. A repeated word ends the process, because its position would be
// ambiguous and phrases could not be read back.
const std::unordered_map<std::string_view, uint16_t>& wordIndex() {
    static const auto index = [] {
        std::unordered_map<std::string_view, uint16_t> out;
        for (std::size_t i = 0; i < BIP39Words::english.size(); ++i) {
            if (!out.emplace(BIP39Words::english[i], static_cast<uint16_t>(i)).second) {
                std::abort();
            }
        }
        return out;
    }();
    return index;
}

// The top five bits of the first hash byte: 0xB6, binary 10110110, gives 10110, which is 22.
uint8_t checksum(crypto::ByteView entropy) {
    return crypto::sha256(entropy)[0] >> 3;
}

} // namespace

std::string phrase(crypto::ByteView entropy) {
    if (entropy.size() != entropyBytes) {
        std::abort();
    }
    // 160 bits of entropy then 5 of checksum, most significant first, cut into 15 groups of 11.
    auto bit = [&](std::size_t at) -> unsigned {
        if (at < entropyBytes * 8) {
            return (entropy[at / 8] >> (7 - at % 8)) & 1u;
        }
        // Positions 160 to 164 read the checksum from its highest bit (shift 4) to its lowest
        // (shift 0). The last word covers bits 154 to 164, so it mixes six bits of entropy with
        // all five of the checksum.
        return (checksum(entropy) >> (4 - (at - entropyBytes * 8))) & 1u;
    };
    std::string out;
    for (std::size_t word = 0; word < phraseWords; ++word) {
        unsigned index = 0;
        for (std::size_t i = 0; i < bitsPerWord; ++i) {
            index = (index << 1) | bit(word * bitsPerWord + i);
        }
        if (!out.empty()) {
            out += ' ';
        }
        out += BIP39Words::english[index];
    }
    return out;
}

std::string newPhrase() {
    return phrase(E2ECryptoRandom::bytes(entropyBytes));
}

// Tries an exact match first, which is the only way to reach words shorter than four letters, such
// as "act". After that "aban" and "abandoned" both give "abandon", while "abanx" gives nothing, as
// neither word begins with the other. The view returned points into the word list, not into
// `typed`.
std::optional<std::string_view> wordMatching(std::string_view typed) {
    const std::string lower = unicode::lowercased(typed);
    const auto& index = wordIndex();
    if (const auto found = index.find(lower); found != index.end()) {
        return found->first;
    }
    const std::u32string scalars = unicode::scalars(lower);
    if (scalars.size() < prefixLetters) {
        return std::nullopt;
    }
    const std::string start = unicode::fromScalars(std::u32string_view(scalars).substr(0, prefixLetters));
    // No two list words share their first four letters, so at most one word qualifies.
    for (std::string_view word : BIP39Words::english) {
        if (word.starts_with(start) &&
            (std::string_view(lower).starts_with(word) || word.starts_with(lower))) {
            return word;
        }
    }
    return std::nullopt;
}

// Reverses `phrase`: splits the text into words, turns each into 11 bits, then separates entropy
// from checksum.
std::optional<crypto::Bytes> entropy(std::string_view typed) {
    std::vector<std::string> pieces;
    std::u32string piece;
    // The added space ends the last word, which would otherwise never be pushed.
    for (char32_t scalar : unicode::scalars(typed) + U' ') {
        if (isLetter(scalar)) {
            piece += scalar;
        } else if (!piece.empty()) {
            pieces.push_back(unicode::fromScalars(piece));
            piece.clear();
        }
    }
    if (pieces.size() != phraseWords) {
        return std::nullopt;
    }
    std::vector<bool> bits;
    for (const std::string& typedWord : pieces) {
        const auto word = wordMatching(typedWord);
        if (!word) {
            return std::nullopt;
        }
        const uint16_t position = wordIndex().at(*word);
        // Highest bit first, the order in which `phrase` assembled the index.
        for (int i = bitsPerWord - 1; i >= 0; --i) {
            bits.push_back(((position >> i) & 1) != 0);
        }
    }
    crypto::Bytes out(entropyBytes);
    for (std::size_t i = 0; i < entropyBytes * 8; ++i) {
        // Bit 0 is the top bit of byte 0; bit 10, for example, sets 0x20 in byte 1.
        out[i / 8] = static_cast<uint8_t>(out[i / 8] | (bits[i] ? 0x80 >> (i % 8) : 0));
    }
    uint8_t given = 0;
    for (std::size_t i = entropyBytes * 8; i < bits.size(); ++i) {
        given = static_cast<uint8_t>((given << 1) | (bits[i] ? 1 : 0));
    }
    // Five bits catch most mistakes but not all: a random wrong phrase of list words still matches
    // about once in 32.
    if (given != checksum(out)) {
        return std::nullopt;
    }
    return out;
}

// Rebuilds the text from the decoded bits, so case, separators and abbreviations vanish. It gives
// nothing for text that `entropy` rejects.
std::optional<std::string> normalized(std::string_view typed) {
    const auto bits = entropy(typed);
    if (!bits) {
        return std::nullopt;
    }
    return phrase(*bits);
}

} // namespace velmorin::E2EHistoryCrypto
