#pragma once
// Opening one encrypted IM from a push notification while no session runs: the notification names the
// account, this device and the message; the message is fetched with this device's fetch token and opened
// with the same store the session uses, so it lands in the history as if the session had received it.
// Nothing in this program calls it yet; a notification handler in another process can.
#include "clientkit/e2e/store/e2e_vault.hpp"
#include "protocol/records/encryption/e2e_received.hpp"

#include <QByteArray>
#include <QNetworkRequest>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace velmorin::E2ENotification {

// Posts the request with the body; gives the response body, or nothing when the fetch failed.
using Fetch = std::function<void(const QNetworkRequest& request, const QByteArray& body,
                                 std::function<void(std::optional<QByteArray>)> done)>;

// Whether plain http to a loopback address may carry the fetch token: only tests, whose servers listen
// there without a certificate, allow it.
enum class PlainLoopback { refused, allowed };

// `userInfo` holds under "e2e" a map with "url", "account", "device" and "id". `done` runs once, on the
// main thread, with the opened message or nothing: every failure gives nothing. Without `fetch` the
// request goes out through Qt's network access. The address must be https (or, where allowed, http to a
// loopback address) on the host recorded for the account: the fetch token is sent to it.
void open(const QVariantMap& userInfo, const E2EVault& vault,
          std::function<void(std::optional<E2EReceived>)> done, Fetch fetch = {},
          PlainLoopback plain = PlainLoopback::refused);

// The form text of the fields, in name order, each value percent-encoded.
std::string formBody(const std::map<std::string, std::string>& fields);

} // namespace velmorin::E2ENotification
