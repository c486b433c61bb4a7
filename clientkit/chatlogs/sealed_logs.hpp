#pragma once
// Sealed chat logs: each line of a day file sealed on its own with AES-256-GCM under one key kept in the
// keyring. A sealed day file is the marker line, then one Base64 box (nonce, ciphertext, tag) per line:
// the header first, then the logged lines. Nothing here holds state or writes files; every function may
// run on any thread, and every failure is an empty answer.
#include "crypto/aead/aes_gcm.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct SealedLogs {
    // The first line of every sealed file and the associated data of every box: changing it makes
    // every sealed file written before unreadable.
    static constexpr std::string_view marker = "Velmorin sealed log v1";
    static constexpr std::string_view fileExtension = "vlog";
    static constexpr std::string_view keyService = "Velmorin logs";
    static constexpr std::string_view keyAccount = "key";

    // The chat-log key from the keyring. With `create`, a key is made and stored when the keyring
    // answered that it holds none; an item of another length, a locked or missing keyring give no key
    // and leave the keyring as it was.
    static std::optional<crypto::AesGcmKey> key(bool create);

    // One line of text to one box line (no line end), and back.
    static std::optional<std::string> seal(std::string_view text, const crypto::AesGcmKey& key);
    static std::optional<std::string> open(std::string_view line, const crypto::AesGcmKey& key);

    // A sealed file's boxes in order, each opened or empty when it doesn't open. Nothing when the
    // first non-empty line is not the marker or there is no key.
    static std::optional<std::vector<std::optional<std::string>>>
    boxes(std::string_view file, const std::optional<crypto::AesGcmKey>& key);
    // The whole file back in the shape of a plain day file: the lines that open, each ended by LF (a
    // single LF when none does).
    static std::optional<std::string> read(std::string_view file,
                                           const std::optional<crypto::AesGcmKey>& key);
};

} // namespace velmorin
