#pragma once
// What the session needs of the account's end-to-end encryption client. The default stands for a
// session without one (the server lacks "e2e", or encryption could not start): it opens nothing and
// knows no keys, so encrypted messages are dropped as they would be without a client.
#include "protocol/records/encryption/e2e_message.hpp"
#include "protocol/records/encryption/e2e_payload.hpp"
#include "protocol/wire/server_message.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmorin {

// How one encrypted send ended: the server's answer to it, a sentence for the member when it could not
// go, or word that the message is to go in the clear instead.
struct EncryptedSend {
    struct Failed {
        std::string text;
    };
    struct Plain {};
    std::variant<ServerMessage, Failed, Plain> outcome;
};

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
    // Seals an IM for the recipient's devices and the member's own and hands it to the server; `done`
    // runs once, on the session's thread. Only called while running().
    virtual void send(const E2EPayload& payload, const std::string& to, std::optional<int64_t> number,
                      const std::string& myName, std::function<void(EncryptedSend)> done) {
        (void)payload, (void)to, (void)number, (void)myName;
        done(EncryptedSend{EncryptedSend::Plain{}});
    }
    // Keeps a sent IM, as the server confirmed it, in the encrypted history. `number` is 0 when unknown.
    virtual void remember(const E2EPayload& payload, const std::string& id, int64_t at, const std::string& to,
                          int64_t number, const std::string& myName) {
        (void)payload, (void)id, (void)at, (void)to, (void)number, (void)myName;
    }
    // Fetches a member's keys and refreshes what is known of them.
    virtual void checkKeys(const std::string& name, KeysChecked done) { (void)name, (void)done; }
};

} // namespace velmorin
