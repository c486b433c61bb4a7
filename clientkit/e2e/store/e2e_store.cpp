#include "clientkit/e2e/store/e2e_store.hpp"

#include "clientkit/e2e/core/e2e_error.hpp"
#include "clientkit/e2e/device/e2e_device_storage.hpp"
#include "crypto/encoding/base64.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <QUuid>
#include <algorithm>

namespace velmorin {
namespace {

constexpr std::string_view deviceKind = "device";
constexpr std::string_view extrasKind = "history";

std::string text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}
std::vector<uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

E2EDate systemNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return E2EDate::fromUnixSeconds(std::chrono::duration<double>(since).count());
}

} // namespace

E2EStore::E2EStore(E2EVault vault, int64_t number, std::string_view host, Clock clock)
    : vault_(std::move(vault)), name_(E2EVault::name(number, host)),
      clock_(clock ? std::move(clock) : systemNow) {}

std::optional<std::vector<uint8_t>> E2EStore::loadKind(std::string_view kind) const {
    auto opened = vault_.load(name_, kind);
    if (!opened && vault_.holds(name_, kind)) {
        // Sealed under another key or damaged: kept aside, never written over by the next save.
        keepAside(kind);
    }
    return opened;
}

void E2EStore::keepAside(std::string_view kind) const {
    const std::filesystem::path kept = vault_.setAside(name_, kind);
    if (setAside_) {
        setAside_(kind, kept);
    }
}

std::pair<E2EDevice, E2EStore::Extras> E2EStore::load() const {
    const E2EDate now = clock_();
    // Keyring and disk failures pass through: only a missing document starts over, and one that does
    // not open or decode does so only once it has been moved aside.
    const auto deviceBytes = loadKind(deviceKind);
    const auto extrasBytes = loadKind(extrasKind);

    std::optional<E2EDevice> device;
    if (deviceBytes) {
        try {
            device = E2EDeviceStorage::decoded(text(*deviceBytes));
        } catch (const std::exception&) {
            keepAside(deviceKind);
        }
    }
    if (!device) {
        device =
            E2EDevice::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(), now);
    }
    Extras extras;
    if (extrasBytes) {
        try {
            extras = Extras::decoded(text(*extrasBytes));
        } catch (const std::exception&) {
            keepAside(extrasKind);
            extras = {};
        }
    }
    const double cutoff = (now.unixSeconds() - historyDays * E2EDevice::secondsPerDay) * 1000.0;
    const auto expired = [&](const E2EReceived& record) { return static_cast<double>(record.at) <= cutoff; };
    std::erase_if(extras.history, expired);
    // Pending uploads age out with the history, so a server that keeps refusing them cannot grow them
    // forever.
    if (extras.pending) {
        std::erase_if(*extras.pending, expired);
    }
    return {std::move(*device), std::move(extras)};
}

void E2EStore::save(const E2EDevice& device, const Extras& extras) const {
    // Both are encoded before either is written, and the extras go first: an opened message stays
    // recorded even if the device state then fails to save, and a redelivery finds it there.
    const auto extrasBytes = bytes(extras.encoded());
    const auto deviceBytes = bytes(E2EDeviceStorage::encoded(device));
    vault_.save(extrasBytes, name_, extrasKind);
    vault_.save(deviceBytes, name_, deviceKind);
}

E2EReceived E2EStore::open(const E2EMessage& message, int64_t account,
                           const std::optional<crypto::Bytes>& senderIdentity) const {
    return change([&](E2EDevice& device, Extras& extras) {
        const auto kept = std::find_if(extras.history.begin(), extras.history.end(),
                                       [&](const E2EReceived& record) { return record.id == message.id; });
        if (kept != extras.history.end()) {
            return *kept;
        }
        const auto opened = device.open(message, senderIdentity);
        const bool mine = message.fromNumber == account;
        E2EReceived record{
            .id = message.id,
            .at = message.at,
            .from = message.from,
            .fromNumber = message.fromNumber,
            .with = mine ? message.to : utf8Of(message.from),
            .withNumber = mine ? message.toNumber : message.fromNumber,
            .mine = mine,
            .text = opened.payload.text,
            .style = opened.payload.style ? opened.payload.style->cleaned(utf8Of(opened.payload.text))
                                          : std::nullopt,
            .formerly = message.formerly,
            .proof = std::nullopt,
            .control = std::nullopt,
        };
        if (!mine) {
            record.proof = ReportProof{.id = message.id,
                                       .at = message.at,
                                       .payload = crypto::base64Encode(opened.payloadData),
                                       .key = crypto::base64Encode(opened.frankingKey),
                                       .commitment = message.commitment,
                                       .stamp = message.stamp};
        }
        if (opened.payload.control) {
            // Controls steer history sharing, so only the member's own devices may send them.
            if (message.fromNumber != account || message.toNumber != account) {
                fail(E2EError::badEnvelope);
            }
            record.control = opened.payload.control;
            return record;
        }
        extras.history.push_back(record);
        if (extras.syncing == true) {
            if (!extras.pending) {
                extras.pending.emplace();
            }
            extras.pending->push_back(record);
        }
        return record;
    });
}

} // namespace velmorin
