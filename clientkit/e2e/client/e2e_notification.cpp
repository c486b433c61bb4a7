/*
 * Turns the map of a push notification into one opened message, or nothing. `open` checks the map
 * on the calling thread, then a pool thread looks up the account's recorded host, the fetch token
 * and a copy already in the history. Back on the main thread, a kept copy is handed over at once;
 * otherwise the form is posted, the reply is parsed and a pool thread decrypts it. Each stage
 * passes its data on by value in a closure, so nothing of the caller's has to outlive the call.
 */
#include "clientkit/e2e/client/e2e_notification.hpp"

#include "clientkit/e2e/store/e2e_accounts_file.hpp"
#include "clientkit/e2e/store/e2e_store.hpp"
#include "crypto/encoding/base64.hpp"
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/records/encryption/e2e_message.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrl>

#include <cmath>
#include <nlohmann/json.hpp>

namespace velmorin::E2ENotification {
namespace {

using Done = std::function<void(std::optional<E2EReceived>)>;

// What the notification names.
struct Wanted {
    QUrl url;
    int64_t account = 0;
    std::string device;
    std::string id;
};

bool isLoopback(const QUrl& url) {
    return url.host() == "127.0.0.1" || url.host() == "localhost";
}

// The fetch token goes over https; plain http only to a loopback address, and only where a test asks.
bool schemeAllowed(const QUrl& url, PlainLoopback plain) {
    // Any host passes here over https; `open` compares it with the account's recorded host later.
    if (url.scheme() == "https") {
        return true;
    }
    return url.scheme() == "http" && plain == PlainLoopback::allowed && isLoopback(url);
}

std::optional<std::string> text(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(key);
    // QVariant would readily turn a number into text, so the stored type is tested first. A
    // missing key gives an invalid variant and ends here too.
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

// A whole number, as any integer type or a floating-point number without a fraction; text is refused.
std::optional<int64_t> wholeNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // A value above INT64_MAX would come out negative from the cast, so it gives nothing.
        return number <= static_cast<qulonglong>(INT64_MAX)
                   ? std::optional<int64_t>(static_cast<int64_t>(number))
                   : std::nullopt;
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        // The bound lies just under 2^53 (9007199254740992), up to which a double holds every
        // whole number exactly, and it keeps the cast below in range. 42.0 gives 42; 42.5, NaN and
        // infinity give nothing.
        if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15) {
            return std::nullopt;
        }
        return static_cast<int64_t>(number);
    }
    default:
        return std::nullopt;
    }
}

std::optional<Wanted> wanted(const QVariantMap& userInfo, PlainLoopback plain) {
    const QVariant entry = userInfo.value("e2e");
    QVariantMap e2e;
    if (entry.typeId() == QMetaType::QVariantMap) {
        e2e = entry.toMap();
    } else if (entry.typeId() == QMetaType::QVariantHash) {
        // A hash is copied into a map so that the reads below deal with one type.
        const QVariantHash hash = entry.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it) {
            e2e.insert(it.key(), it.value());
        }
    } else {
        return std::nullopt;
    }
    const auto address = text(e2e, "url");
    if (!address) {
        return std::nullopt;
    }
    // Strict mode refuses a malformed address instead of repairing it, so what is checked here is
    // what was sent.
    const QUrl url(QString::fromStdString(*address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !schemeAllowed(url, plain)) {
        return std::nullopt;
    }
    const auto account = wholeNumber(e2e.value("account"));
    const auto device = text(e2e, "device");
    const auto id = text(e2e, "id");
    // Only missing or wrongly typed values stop here; account 0 and empty strings pass and have to
    // match something later.
    if (!account || !device || !id) {
        return std::nullopt;
    }
    return Wanted{.url = url, .account = *account, .device = *device, .id = *id};
}

// Queues the step even when the caller is already on the main thread, so it runs from the event
// loop after the caller has returned. This needs a live application object; without one the step
// is dropped.
void onMain(std::function<void()> step) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
    }
}

void fetchWithQt(const QNetworkRequest& request, const QByteArray& body,
                 std::function<void(std::optional<QByteArray>)> done) {
    // Each fetch has its own manager, which lives on the calling thread and needs that thread's
    // event loop to finish. `open` therefore calls this from the main thread.
    auto* manager = new QNetworkAccessManager();
    QNetworkReply* reply = manager->post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, manager, [manager, reply, done] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        std::optional<QByteArray> result;
        // Only a plain 200 counts: a 204, though no network error, gives nothing.
        if (reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() == 200) {
            result = reply->readAll();
        }
        // This runs inside the reply's own signal, so both objects are released later from the
        // event loop instead of being deleted under the running handler.
        reply->deleteLater();
        manager->deleteLater();
        done(std::move(result));
    });
}

// Opens the fetched message with the account's store, off the main thread; the store may wait on
// another process's lock.
void openFetched(const QByteArray& body, const Wanted& wanted, const E2EStore& store, const Done& done) {
    E2EMessage message;
    try {
        // Broken JSON and a record that does not fit both throw, and both end as nothing.
        message = decodeRecord<E2EMessage>(nlohmann::json::parse(body.begin(), body.end()));
    } catch (const std::exception&) {
        done(std::nullopt);
        return;
    }
    // A reply carrying another message than the one asked for is not passed off as the notified
    // one.
    if (message.id != wanted.id) {
        done(std::nullopt);
        return;
    }
    std::optional<crypto::Bytes> identity;
    // The identity stays empty when the message names none; the store then opens it without one.
    if (message.fromIdentity) {
        identity = crypto::base64Decode(*message.fromIdentity);
    }
    // Everything is captured by value, since the caller's references are gone by the time the pool
    // thread runs.
    QThreadPool::globalInstance()->start([message, account = wanted.account, store, identity, done] {
        std::optional<E2EReceived> opened;
        try {
            // A failure leaves `opened` empty and still reaches the line that reports, so `done`
            // runs either way.
            opened = store.open(message, account, identity);
        } catch (const std::exception&) {
        }
        onMain([opened, done] { done(opened); });
    });
}

} // namespace

std::string formBody(const std::map<std::string, std::string>& fields) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string form;
    // Names are written unencoded, so they must be plain text such as "account". The map's
    // ordering gives the name order.
    for (const auto& [name, value] : fields) {
        if (!form.empty()) {
            form += '&';
        }
        form += name + "=";
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded =
            decoder.decode(QByteArrayView(value.data(), static_cast<qsizetype>(value.size())));
        // A value that is not valid UTF-8 leaves just "name=" in the form, with nothing after it.
        if (decoder.hasError()) {
            continue;
        }
        for (const char32_t point : decoded.toUcs4()) {
            const QString character = QString::fromUcs4(&point, 1);
            const QByteArray bytes = character.toUtf8();
            // Letters, digits and combining marks of any script pass as their raw UTF-8 bytes;
            // other characters are encoded byte by byte. "a b" becomes "a%20b", and the euro sign
            // (E2 82 AC) becomes "%E2%82%AC".
            if (QChar::isLetterOrNumber(point) || QChar::isMark(point) || point == '-' || point == '.' ||
                point == '_' || point == '~') {
                form.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                continue;
            }
            for (const char byte : bytes) {
                // Without the unsigned cast, a byte from 0x80 up could be negative and index
                // outside `hex`.
                const auto unit = static_cast<unsigned char>(byte);
                form += '%';
                form += hex[unit >> 4];
                form += hex[unit & 0x0F];
            }
        }
    }
    return form;
}

void open(const QVariantMap& userInfo, const E2EVault& vault, Done done, Fetch fetch, PlainLoopback plain) {
    const std::optional<Wanted> found = wanted(userInfo, plain);
    if (!found) {
        // A refused map is answered within this call, while the later outcomes arrive through the
        // main thread's queue.
        done(std::nullopt);
        return;
    }
    if (!fetch) {
        fetch = fetchWithQt;
    }
    // The store may wait on another process's lock, so its reads stay off the main thread.
    QThreadPool::globalInstance()->start([wanted = *found, vault, done, fetch] {
        const std::optional<std::string> host = recordedHost(wanted.account, vault);
        // The fetch token proves this device's right to its messages: it goes to the account's own
        // server and nowhere else.
        if (!host || wanted.url.host().toLower().toStdString() != *host) {
            onMain([done] { done(std::nullopt); });
            return;
        }
        const E2EStore store(vault, wanted.account, *host);
        std::optional<std::string> token;
        try {
            token =
                store.change([&](E2EDevice& device, E2EStore::Extras& extras) -> std::optional<std::string> {
                    // The token is released only when the notification names the device id this
                    // store holds; a notification for another device ends with nothing.
                    if (device.id != wanted.device) {
                        return std::nullopt;
                    }
                    return extras.fetchToken;
                });
        } catch (const std::exception&) {
        }
        if (!token) {
            onMain([done] { done(std::nullopt); });
            return;
        }
        std::optional<E2EReceived> kept;
        try {
            // The session or an earlier call may already have put this message in the history;
            // finding it there saves the request and a second decryption.
            kept = store.change([&](E2EDevice&, E2EStore::Extras& extras) -> std::optional<E2EReceived> {
                for (const E2EReceived& received : extras.history) {
                    if (received.id == wanted.id) {
                        return received;
                    }
                }
                return std::nullopt;
            });
        } catch (const std::exception&) {
            // Only the shortcut is lost; the fetch goes ahead.
        }
        onMain([wanted, store, done, fetch, token = *token, kept] {
            if (kept) {
                done(kept);
                return;
            }
            QNetworkRequest request(wanted.url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            // In milliseconds: the request is aborted after 15 seconds without data moving, which
            // reaches `done` as a failed fetch.
            request.setTransferTimeout(15000);
            // The token travels in the body, not in the address.
            const std::string body = formBody({{"account", std::to_string(wanted.account)},
                                               {"device", wanted.device},
                                               {"id", wanted.id},
                                               {"token", token}});
            fetch(request, QByteArray::fromStdString(body),
                  [wanted, store, done](std::optional<QByteArray> reply) {
                      if (!reply) {
                          done(std::nullopt);
                          return;
                      }
                      openFetched(*reply, wanted, store, done);
                  });
        });
    });
}

} // namespace velmorin::E2ENotification
