#pragma once
// One account's persistent encryption state: the device state and the extras (the last seven days of
// opened messages and the history-backup bookkeeping). Every read or change is one load–change–save under
// the account's vault lock, so the session and a notification handler never interleave.
#include "clientkit/e2e/device/e2e_device.hpp"
#include "clientkit/e2e/store/e2e_vault.hpp"
#include "protocol/records/encryption/e2e_message.hpp"
#include "protocol/records/encryption/e2e_received.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace velmorin {

class E2EStore {
public:
    static constexpr double historyDays = 7;

    struct Extras {
        // Oldest first, as added.
        std::vector<E2EReceived> history;
        std::optional<std::string> fetchToken;
        std::optional<crypto::Bytes> historyKey;
        std::optional<bool> syncing;
        std::optional<std::vector<E2EReceived>> pending;
        std::optional<int64_t> historyReadThrough;

        friend bool operator==(const Extras&, const Extras&) = default;
        // The stored JSON object; decoding throws DecodeError when "history" is missing or anything is
        // malformed.
        std::string encoded() const;
        static Extras decoded(std::string_view json);
    };

    // Tests fix the clock; the default reads the system clock.
    using Clock = std::function<E2EDate()>;

    E2EStore(E2EVault vault, int64_t number, std::string_view host, Clock clock = {});

    // Told, on the thread of the transaction, of each document that was there but could not be opened or
    // decoded and was moved aside before a new one replaced it: its kind and where it is kept now.
    using SetAside = std::function<void(std::string_view kind, const std::filesystem::path& kept)>;
    void reportSetAside(SetAside report) { setAside_ = std::move(report); }

    const E2EVault& vault() const { return vault_; }
    const std::string& name() const { return name_; }

    // Loads both documents (a missing one starts over; one that is there but does not open or decode is
    // moved aside first, and a failure to move it fails the change), drops history and pending entries
    // older than seven days,
    // runs the body, and saves both: the extras first, so a message recorded there is never lost to a device
    // state that was saved without it. A body failure, a keyring or disk failure while loading, or a failed
    // extras save writes nothing. The body must not call into the store.
    template <typename Body> auto change(Body&& body) const {
        return vault_.locked(name_, [&] {
            auto [device, extras] = load();
            if constexpr (std::is_void_v<decltype(body(device, extras))>) {
                std::forward<Body>(body)(device, extras);
                save(device, extras);
            } else {
                auto result = std::forward<Body>(body)(device, extras);
                save(device, extras);
                return result;
            }
        });
    }

    // Opens one delivered message into a record and keeps it in the history (and the pending upload while
    // syncing); a message already in the history is given back as kept. A control is accepted only from the
    // member's own account to itself, else badEnvelope; either way it is never kept.
    E2EReceived open(const E2EMessage& message, int64_t account,
                     const std::optional<crypto::Bytes>& senderIdentity = std::nullopt) const;

private:
    std::pair<E2EDevice, Extras> load() const;
    void save(const E2EDevice& device, const Extras& extras) const;

    // The opened document of the kind, or nothing; one that is there but does not open is moved aside.
    std::optional<std::vector<uint8_t>> loadKind(std::string_view kind) const;
    void keepAside(std::string_view kind) const;

    E2EVault vault_;
    std::string name_;
    Clock clock_;
    SetAside setAside_;
};

} // namespace velmorin
