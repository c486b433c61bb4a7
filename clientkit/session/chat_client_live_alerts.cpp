// A buddy going live: an alert for fifteen minutes, at most three at a time.
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"

#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <chrono>

namespace velmorin {
namespace {

// Keeps a short list of live alerts, newest last, and gives each alert shown a timer that takes it
// out again by id. A new alert replaces the earlier one for the same name, ignoring case.
constexpr std::chrono::seconds liveAlertLifetime{900};
constexpr std::size_t liveAlertsShown = 3;

} // namespace

void ChatClient::apply(const server::BuddyLive& message) {
    // The name and number are remembered even when alerts are turned off.
    buddyList_->remember(message.name, message.number);
    if (defaults_.flag(liveAlertsKey) == false) {
        return;
    }
    std::vector<LiveAlert> alerts = values_.liveAlerts;
    std::erase_if(alerts, [&](const LiveAlert& alert) { return unicode::caseInsensitiveEqual(alert.name, message.name); });
    const LiveAlert alert = LiveAlert::make(message.name, message.activity);
    alerts.push_back(alert);
    // With four alerts this erases just the first, the oldest. The size check keeps the iterator
    // arithmetic inside the vector.
    if (alerts.size() > liveAlertsShown) {
        alerts.erase(alerts.begin(), alerts.end() - liveAlertsShown);
    }
    setLiveAlerts(alerts);
    environment_.services.sounds->play(SoundEvent::doorOpen);
    if (ClientPlatform* platform = Platform::current()) {
        platform->requestAttention();
    }

    // Expiries that have run are dropped here rather than inside their own callback.
    std::erase_if(liveAlertExpiries_, [](const auto& entry) { return !entry.second->isActive(); });
    std::unique_ptr<Timer>& expiry = liveAlertExpiries_[alert.id];
    expiry = timers_.make();
    expiry->start(liveAlertLifetime, [this, id = alert.id] {
        // The list is read afresh because it may have changed since the timer started; an alert
        // already replaced or pushed out is simply not found.
        std::vector<LiveAlert> alerts = values_.liveAlerts;
        std::erase_if(alerts, [&](const LiveAlert& shown) { return shown.id == id; });
        setLiveAlerts(alerts);
    });
}

} // namespace velmorin
