#pragma once
// The process-wide cache of pictures at addresses: each address is fetched and decoded once, one
// fetch shared by everyone waiting for it, and kept for the life of the process. This is the one
// place where a picture address from the server or another member is checked: only https addresses
// are fetched, a body and its decoding are bounded, and anything refused is a failed load. A local
// file is read only through loadChosenFile, for a file the member picked.
#include "clientkit/pictures/decoded_picture.hpp"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmorin {

// What one fetch may take.
struct RemoteImageLimits {
    // A fetch that receives nothing for this long fails (the standard web loader's time-out).
    std::chrono::milliseconds transferTimeout{60'000};
    // Far above the 1 MiB the service stores, so only a hostile or broken server meets it.
    qint64 largestBody = 16 * 1024 * 1024;
    int mostRedirects = 5;
    DecodeBounds decode;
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

    // The cached picture at the address, or null. No side effects.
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
        QNetworkReply* reply = nullptr;
        QByteArray body;
        std::vector<Waiter> waiters;
    };

    // Adds the caller to a running fetch; true when one was running or the picture was cached.
    bool join(const QUrl& address, QObject* receiver, Loaded& done);
    void startFetch(const QUrl& address);
    void receive(const QUrl& address, QNetworkReply* reply);
    void fetched(const QUrl& address, QNetworkReply* reply);
    void decodeOnWorker(const QUrl& address, std::function<QByteArray()> bytes);
    void finish(const QUrl& address, Picture picture);
    static void answerLater(QObject* receiver, Loaded done, Picture picture);

    Limits limits_;
    QNetworkAccessManager* network_;
    QThreadPool decoders_;
    QHash<QUrl, Picture> images_;
    QHash<QUrl, Fetch> loading_;
};

} // namespace velmorin
