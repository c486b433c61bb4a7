/*
 * Seals chat-log lines with a key kept in the keychain, and opens them again. A sealed file is a
 * line holding the marker, then one base64 box a line; the marker is also each box's associated
 * data, so seal() and open() must use the same one. read() joins the lines that boxes() gets from
 * open(), and a box that doesn't open costs only its own line.
 */
#include "clientkit/chatlogs/sealed_logs.hpp"

#include "clientkit/keychain/keychain.hpp"
#include "crypto/crypto_error.hpp"
#include "crypto/encoding/base64.hpp"
#include "crypto/random/secure_random.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin {

std::optional<crypto::AesGcmKey> SealedLogs::key(bool create) {
    std::optional<std::vector<uint8_t>> stored;
    try {
        stored = Keychain::findBinary(keyService, keyAccount);
    } catch (const KeychainUnavailable&) {
        // Not "no item": making a key now would put every sealed log out of reach.
        return std::nullopt;
    }
    if (stored) {
        // A stored key of the wrong size isn't replaced, even with `create`.
        if (stored->size() != crypto::aesGcmKeySize) {
            return std::nullopt;
        }
        return crypto::AesGcmKey(*stored);
    }
    if (!create) {
        return std::nullopt;
    }
    crypto::AesGcmKey made = crypto::AesGcmKey::generate();
    const auto bytes = made.bytes();
    try {
        // Saved before it is handed out, so nothing is sealed with a key the keychain didn't take.
        Keychain::saveBinary(keyService, keyAccount, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    } catch (const KeychainUnavailable&) {
        return std::nullopt;
    }
    return made;
}

std::optional<std::string> SealedLogs::seal(std::string_view text, const crypto::AesGcmKey& key) {
    try {
        return crypto::base64Encode(
            crypto::aesGcmSealCombined(key, crypto::asBytes(text), crypto::asBytes(marker)));
    } catch (const crypto::CryptoError&) {
        return std::nullopt;
    }
}

// Bad base64, another key, changed bytes and text that isn't UTF-8 all give the same empty result.
std::optional<std::string> SealedLogs::open(std::string_view line, const crypto::AesGcmKey& key) {
    const std::optional<crypto::Bytes> box = crypto::base64Decode(line);
    if (!box) {
        return std::nullopt;
    }
    try {
        const crypto::Bytes plain = crypto::aesGcmOpenCombined(key, *box, crypto::asBytes(marker));
        std::string text(plain.begin(), plain.end());
        if (!unicode::isValidUtf8(text)) {
            return std::nullopt;
        }
        return text;
    } catch (const crypto::CryptoError&) {
        return std::nullopt;
    }
}

// Empty lines are skipped, and the first other line must be exactly the marker. The result keeps
// one entry for each box, in order, empty where it didn't open.
std::optional<std::vector<std::optional<std::string>>>
SealedLogs::boxes(std::string_view file, const std::optional<crypto::AesGcmKey>& key) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= file.size();) {
        const std::size_t end = std::min(file.find('\n', start), file.size());
        if (end > start) {
            pieces.push_back(file.substr(start, end - start));
        }
        start = end + 1;
    }
    if (pieces.empty() || pieces.front() != marker || !key) {
        return std::nullopt;
    }
    std::vector<std::optional<std::string>> opened;
    opened.reserve(pieces.size() - 1);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        opened.push_back(open(pieces[i], *key));
    }
    return opened;
}

std::optional<std::string> SealedLogs::read(std::string_view file,
                                            const std::optional<crypto::AesGcmKey>& key) {
    const auto opened = boxes(file, key);
    if (!opened) {
        return std::nullopt;
    }
    std::string text;
    // Tells an opened empty line from none at all: "" and then "a" give "\na\n", which a test for
    // empty text would lose.
    bool any = false;
    for (const auto& line : *opened) {
        if (line) {
            if (any) {
                text += '\n';
            }
            text += *line;
            any = true;
        }
    }
    return text + '\n';
}

} // namespace velmorin
