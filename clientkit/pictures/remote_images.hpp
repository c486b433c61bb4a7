#pragma once
// The process-wide cache of pictures at addresses: each address is fetched and decoded once, one
// fetch shared by everyone waiting for it, and the most recently used pictures kept within a bound on
// their decoded size. This is the one place where a picture address from the server or another member
// is checked: only https addresses are fetched, only from machines on the public internet unless from
// the member's own server, a fetch and its decoding are bounded, and anything refused is a failed load.
// A local file is read only through loadChosenFile, for a file the member picked.
#include "clientkit/pictures/decoded_picture.hpp"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

class QHostInfo;
class QNetworkAccessManager;
class QNetworkReply;

namespace velmorin {

// What one fetch may take, and what the cache keeps.
struct RemoteImageLimits {
    // A fetch that receives nothing for this long fails (the standard web loader's time-out).
    std::chrono::milliseconds transferTimeout{60'000};
    // A whole fetch, name look-ups and redirects included, ends by then however the bytes trickle in.
    std::chrono::milliseconds wholeFetch{120'000};
    // Far above the 1 MiB the service stores, so only a hostile or broken server meets it.
    qint64 largestBody = 16 * 1024 * 1024;
    int mostRedirects = 5;
    DecodeBounds decode;
    // Decoded bytes the cache keeps; the least recently used pictures leave first. The picture entered
    // last always stays, so a picture larger than this is still kept until the next one comes.
    qint64 cacheBytes = 256 * 1024 * 1024;
};

class RemoteImages : public QObject {
    Q_OBJECT

public:
    using Picture = std::shared_ptr<const DecodedPicture>;
    // Receives the picture, or null when the address was refused, could not be fetched or decoded.
    using Loaded = std::function<void(const Picture& picture)>;

    using Limits = RemoteImageLimits;

    explicit RemoteImages(Limits limits = {}, QObject* parent = nullptr);
    ~RemoteImages() override;

    // The one instance the windows share; made on first use on the main thread.
    static RemoteImages& shared();

    // The host of the member's own server, whose pictures may come from this computer or the member's
    // network; nothing while signed off. Fetches running now keep the rule they started with.
    void setOwnServer(std::optional<QString> host) { ownServer_ = std::move(host); }

    // Whether a picture another member chose for all to see (a worn prop) may be fetched: only over https
    // from the member's own server, so that no member can make every viewer connect where they like.
    // The caller draws a refused address as a failed load.
    bool allowsMemberPicture(const QUrl& address) const;

    // The cached picture at the address, or null. It counts as just used; nothing else changes.
    Picture cached(const QUrl& address) const;
    // Loads an address that a record supplied. `done` runs later on this object's thread, unless
    // `receiver` is gone by then; it gets the cached picture at once when there is one.
    void load(const QUrl& address, QObject* receiver, Loaded done);
    // Loads a picture file the member chose, cached under its file address.
    void loadChosenFile(const QString& path, QObject* receiver, Loaded done);

signals:
    // A picture has just been entered for the address; list delegates repaint the rows that show it.
    // Failures are not announced, so a delegate that loads while painting cannot loop.
    void loaded(const QUrl& address);

private:
    struct Waiter {
        QPointer<QObject> receiver;
        Loaded done;
    };
    struct Fetch {
        // Tells this fetch from a later one of the same address, for answers that come after it ended.
        quint64 serial = 0;
        QNetworkReply* reply = nullptr;
        QByteArray body;
        std::vector<Waiter> waiters;
        // The address of this hop as named (the first or a redirect's), the checked addresses its name
        // has that are not tried yet, and how many redirects came before it.
        QUrl hop;
        std::vector<QHostAddress> untried;
        int redirects = 0;
    };
    struct Kept {
        Picture picture;
        qint64 bytes = 0;
        std::list<QUrl>::iterator use;
    };

    // Adds the caller to a running fetch; true when one was running or the picture was cached.
    bool join(const QUrl& address, QObject* receiver, Loaded& done);
    void startFetch(const QUrl& address);
    // Looks up where the hop's name leads and checks every address it has, then fetches from one.
    void fetchHop(const QUrl& address, const QUrl& hop, int redirects);
    void resolved(const QUrl& address, quint64 serial, const QHostInfo& info);
    void request(const QUrl& address);
    void receive(const QUrl& address, QNetworkReply* reply);
    void fetched(const QUrl& address, QNetworkReply* reply);
    void decodeOnWorker(const QUrl& address, std::function<QByteArray()> bytes);
    void finish(const QUrl& address, Picture picture);
    // The running fetch of the address when it is still the one with this serial.
    Fetch* current(const QUrl& address, quint64 serial);
    void keep(const QUrl& address, Picture picture);
    static void answerLater(QObject* receiver, Loaded done, Picture picture);

    Limits limits_;
    std::optional<QString> ownServer_;
    QNetworkAccessManager* network_;
    QThreadPool decoders_;
    QHash<QUrl, Kept> images_;
    // Cached addresses, most recently used first.
    mutable std::list<QUrl> uses_;
    qint64 keptBytes_ = 0;
    QHash<QUrl, Fetch> loading_;
    quint64 nextSerial_ = 0;
};

} // namespace velmorin
