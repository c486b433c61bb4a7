#pragma once
// What the session needs of the account's end-to-end encryption client. The default stands for a
// session without one (the server lacks "e2e", or encryption could not start): it opens nothing and
// knows no keys, so encrypted messages are dropped as they would be without a client.
#include "protocol/records/encryption/e2e_message.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class EncryptionLink {
public:
    // Called with the member number behind the name when keys came back, nothing otherwise.
    using KeysChecked = std::function<void(std::optional<int64_t> number)>;

    virtual ~EncryptionLink() = default;
    // Whether an encryption client runs for the signed-on account.
    virtual bool running() const { return false; }
    // Opens encrypted IMs and shows them; `live` for one pushed just now, not for those kept for the
    // member while signed off.
    virtual void receive(const std::vector<E2EMessage>& messages, bool live) { (void)messages, (void)live; }
    // The devices of the member with this number changed.
    virtual void devicesChanged(int64_t number) { (void)number; }
    // Fetches a member's keys and refreshes what is known of them.
    virtual void checkKeys(const std::string& name, KeysChecked done) { (void)name, (void)done; }
};

} // namespace velmorin
