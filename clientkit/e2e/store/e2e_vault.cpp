/*
 * Keeps sealed documents on disk, one file per account and kind, with the account's AES key held
 * in the keyring. An account name made from number and host selects the files, the lock, the
 * keyring entry and the data each seal is bound to. Loading reads the file, fetches the key and
 * opens the seal; saving finds or creates the key, seals and replaces the file. Loading gives
 * nothing for an absent file and for one that won't open, so a caller asks separately whether the
 * file exists and sets it aside before saving.
 */
#include "clientkit/e2e/store/e2e_vault.hpp"

#include "clientkit/e2e/store/private_files.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/file_replacement.hpp"
#include "crypto/aead/aes_gcm.hpp"
#include "crypto/crypto_error.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QDateTime>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <system_error>

namespace velmorin {
namespace {

// The kinds that erase() removes. A new kind of document must be added here too, or its file
// outlives the account's erasure.
constexpr std::array kinds = {std::string_view("device"), std::string_view("history")};

// File names only: "/" cannot be part of one. The keyring account and the associated data keep the name.
std::string stem(std::string_view account) {
    // An account "42@a/b" gives the stem "42@a_b", which stays a single path component.
    std::string out(account);
    std::replace(out.begin(), out.end(), '/', '_');
    return out;
}

std::vector<uint8_t> associatedData(std::string_view account, std::string_view kind) {
    std::vector<uint8_t> out(account.begin(), account.end());
    out.push_back('.');
    out.insert(out.end(), kind.begin(), kind.end());
    return out;
}

} // namespace

E2EVault::E2EVault(std::filesystem::path folder, std::string service, KeychainBackend& keychain)
    : folder_(std::move(folder)), service_(std::move(service)), keychain_(&keychain) {}

const std::filesystem::path& E2EVault::folder() const {
    // Checked on each use rather than in the constructor, so a vault can be built with a bad
    // folder and fails only when a path is needed.
    if (!folder_.is_absolute()) {
        throw std::runtime_error("the encryption folder \"" + folder_.string() + "\" is not a full path");
    }
    return folder_;
}

E2EVault E2EVault::standard(KeychainBackend& keychain) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return E2EVault(std::filesystem::path(data.toStdString()) / "E2E", std::string(serviceName), keychain);
}

std::string E2EVault::name(int64_t number, std::string_view host) {
    return std::to_string(number) + "@" + unicode::lowercased(host);
}

std::filesystem::path E2EVault::file(std::string_view account, std::string_view kind) const {
    return folder() / (stem(account) + "." + std::string(kind));
}

std::filesystem::path E2EVault::lockFile(std::string_view account) const {
    return folder() / (stem(account) + ".lock");
}

std::filesystem::path E2EVault::preparedLockFile(std::string_view account) const {
    // The lock file is opened inside this folder, so on a first run the folder has to exist before
    // locking.
    PrivateFiles::makeFolder(folder());
    return lockFile(account);
}

std::optional<std::vector<uint8_t>> E2EVault::key(std::string_view account) const {
    auto found = keychain_->findBinary(service_, account);
    // A value of another length was not written by us: no key.
    if (!found || found->size() != crypto::aesGcmKeySize) {
        return std::nullopt;
    }
    return found;
}

std::vector<uint8_t> E2EVault::keyCreatingIfAbsent(std::string_view account) const {
    // A keyring failure throws out of key() and never reaches the creation below, so an
    // unreachable key isn't replaced.
    if (auto existing = key(account)) {
        return *existing;
    }
    const auto fresh = crypto::AesGcmKey::generate();
    std::vector<uint8_t> bytes(fresh.bytes().begin(), fresh.bytes().end());
    // key() also reports none for a value of the wrong length, so an entry may still be there; it
    // is cleared before the new one is stored.
    keychain_->erase(service_, account);
    keychain_->storeBinary(service_, account, bytes);
    return bytes;
}

std::optional<std::vector<uint8_t>> E2EVault::load(std::string_view account, std::string_view kind) const {
    // Loads run under the account's lock, which every save holds too: what is beside the file now was
    // left by a save that a crash cut short.
    PrivateFiles::removeLeftovers(file(account, kind));
    // The file is read before the keyring is asked, so an account without a file needs no keyring
    // access.
    const auto sealed = PrivateFiles::read(file(account, kind));
    if (!sealed) {
        return std::nullopt;
    }
    const auto raw = key(account);
    if (!raw) {
        return std::nullopt;
    }
    try {
        return crypto::aesGcmOpenCombined(crypto::AesGcmKey(*raw), *sealed, associatedData(account, kind));
    } catch (const crypto::CryptoError&) {
        // A failed authentication looks the same as an absent file here; holds() tells the two
        // apart.
        return std::nullopt;
    }
}

bool E2EVault::holds(std::string_view account, std::string_view kind) const {
    std::error_code error;
    const bool there = std::filesystem::exists(file(account, kind), error);
    // A missing file sets no error and gives false. An error means the answer is unknown, and
    // saying false would let the caller start over on top of a real file.
    if (error) {
        throw std::system_error(error, "The encryption folder could not be read");
    }
    return there;
}

std::filesystem::path E2EVault::setAside(std::string_view account, std::string_view kind) const {
    const std::filesystem::path from = file(account, kind);
    const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss");
    std::filesystem::path kept = from;
    kept += ".damaged-" + stamp.toStdString();
    // Two files set aside within one second would get the same stamp, so the second ends in "-2",
    // the third in "-3".
    for (int n = 2; std::filesystem::exists(kept); ++n) {
        kept = from;
        kept += ".damaged-" + stamp.toStdString() + "-" + std::to_string(n);
    }
    if (const std::error_code error = FileReplacement::moveToFreeName(from, kept)) {
        throw std::system_error(error, "A damaged encryption file could not be moved aside");
    }
    return kept;
}

void E2EVault::save(const std::vector<uint8_t>& bytes, std::string_view account,
                    std::string_view kind) const {
    // The key comes first: if the keyring fails, the exception leaves the previous file untouched.
    const auto raw = keyCreatingIfAbsent(account);
    PrivateFiles::makeFolder(folder());
    PrivateFiles::write(file(account, kind), crypto::aesGcmSealCombined(crypto::AesGcmKey(raw), bytes,
                                                                        associatedData(account, kind)));
}

void E2EVault::erase(std::string_view account) const {
    for (const auto kind : kinds) {
        std::error_code ignored;
        // Each removal ignores its own error, so one failure doesn't stop the other file or the
        // key from being removed.
        std::filesystem::remove(file(account, kind), ignored);
    }
    try {
        keychain_->erase(service_, account);
    } catch (const KeychainUnavailable&) {
        // Erasing reports nothing; the files are gone, so a leftover key opens nothing.
    }
}

} // namespace velmorin
