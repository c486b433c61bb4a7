/*
 * Keeps items in a map for as long as the object lives, with no desktop keyring involved. Text and
 * binary values share that map, so either kind replaces the other under the same service and
 * account, and one erase removes both.
 */
#include "clientkit/keychain/keychain.hpp"

#include <map>
#include <utility>

namespace velmorin {
namespace {

class MemoryKeychain final : public KeychainBackend {
public:
    void store(std::string_view service, std::string_view account, std::string_view secret) override {
        items_[{std::string(service), std::string(account)}] = std::string(secret);
    }
    std::optional<std::string> find(std::string_view service, std::string_view account) override {
        const auto it = items_.find({std::string(service), std::string(account)});
        return it == items_.end() ? std::nullopt : std::optional(it->second);
    }
    void erase(std::string_view service, std::string_view account) override {
        items_.erase({std::string(service), std::string(account)});
    }
    void storeBinary(std::string_view service, std::string_view account,
                     const std::vector<uint8_t>& value) override {
        // Each byte becomes one char, zeros included, because the string is built from a range:
        // {0, 255} is stored with length 2 and `findBinary` returns the same two bytes.
        store(service, account, std::string(value.begin(), value.end()));
    }
    std::optional<std::vector<uint8_t>> findBinary(std::string_view service,
                                                   std::string_view account) override {
        const auto found = find(service, account);
        return found ? std::optional(std::vector<uint8_t>(found->begin(), found->end())) : std::nullopt;
    }
    std::vector<std::string> accounts(std::string_view service) override {
        std::vector<std::string> out;
        for (const auto& [key, secret] : items_) {
            if (key.first == service) {
                out.push_back(key.second);
            }
        }
        return out;
    }

private:
    // Keyed by service, then account, so `accounts` lists names in sorted order.
    std::map<std::pair<std::string, std::string>, std::string> items_;
};

} // namespace

std::unique_ptr<KeychainBackend> makeMemoryKeychain() {
    return std::make_unique<MemoryKeychain>();
}

} // namespace velmorin
