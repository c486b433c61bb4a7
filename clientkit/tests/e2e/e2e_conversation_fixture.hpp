#pragma once
// Three devices on two accounts talking through an in-memory directory: each device publishes its keys,
// senders fetch them (one one-time prekey per fetch, as the service hands them out), and every change to a
// device runs as the store runs it, on a copy that replaces the state only when the operation succeeded.
#include "clientkit/e2e/device/e2e_device.hpp"
#include "crypto/encoding/base64.hpp"

#include <deque>
#include <map>

namespace velmorin::e2etest {

inline const E2EDate conversationStart = E2EDate::fromUnixSeconds(1.7e9);

struct Phone {
    int64_t account = 0;
    std::string screenName;
    E2EDevice state;
};

template <class F> auto transact(E2EDevice& state, F&& operation) {
    E2EDevice copy = state;
    auto result = operation(copy);
    state = std::move(copy);
    return result;
}

class Directory {
public:
    void publish(const Phone& phone) {
        const E2EPublish published =
            phone.state.publication(phone.screenName + "'s " + phone.state.id, "linux");
        entries_[phone.state.id] =
            Entry{phone.account, published,
                  std::deque<E2EPrekey>(published.oneTimePrekeys->begin(), published.oneTimePrekeys->end())};
    }

    // The keys of every device of the accounts, each with one fresh one-time prekey while any is left.
    std::vector<E2EDevice::Recipient> fetch(std::initializer_list<int64_t> accounts) {
        std::vector<E2EDevice::Recipient> out;
        for (int64_t account : accounts) {
            for (E2EDeviceKeys& keys : list(account, true)) {
                out.push_back({account, std::move(keys)});
            }
        }
        return out;
    }

    std::vector<E2EDeviceKeys> list(int64_t account, bool handOutPrekeys = false) {
        std::vector<E2EDeviceKeys> out;
        for (auto& [device, entry] : entries_) {
            if (entry.account != account) {
                continue;
            }
            E2EDeviceKeys keys{.device = device,
                               .name = entry.published.name,
                               .identity = entry.published.identity,
                               .signedPrekey = entry.published.signedPrekey};
            if (handOutPrekeys && !entry.oneTime.empty()) {
                keys.oneTimePrekey = entry.oneTime.front();
                entry.oneTime.pop_front();
            }
            out.push_back(std::move(keys));
        }
        return out;
    }

private:
    struct Entry {
        int64_t account = 0;
        E2EPublish published;
        std::deque<E2EPrekey> oneTime;
    };
    std::map<std::string, Entry> entries_;
};

// What the service delivers to `to` of a send made by `from`.
inline E2EMessage delivered(const Phone& from, const Phone& recipient, const E2ESend& send,
                            const std::string& device) {
    static int counter = 0;
    E2EMessage message{.id = "msg-" + std::to_string(++counter),
                       .at = 1700000000000 + counter,
                       .from = from.screenName,
                       .fromNumber = from.account,
                       .fromDevice = from.state.id,
                       .fromIdentity = crypto::base64Encode(from.state.identityPublic()),
                       .to = recipient.screenName,
                       .toNumber = recipient.account,
                       .body = send.body,
                       .commitment = send.commitment,
                       .stamp = "stamp"};
    for (const E2EEnvelope& envelope : send.envelopes) {
        if (envelope.device == device) {
            message.envelope = envelope.data;
        }
    }
    return message;
}

inline std::optional<crypto::Bytes> fromIdentityOf(const E2EMessage& message) {
    return message.fromIdentity ? crypto::base64Decode(*message.fromIdentity) : std::nullopt;
}

} // namespace velmorin::e2etest
