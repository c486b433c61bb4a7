#include "clientkit/pictures/remote_images.hpp"

#include "protocol/records/web_address.hpp"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velmorin {
namespace {

// Downloads hand us their bytes in pieces of at most this much, so a body is never buffered twice.
constexpr qint64 readBuffer = 256 * 1024;
// Decoding is heavy but rare; two at a time keep the machine responsive.
constexpr int decodeThreads = 2;

bool isFetchable(const QUrl& address) {
    return address.isValid() && isWebAddress(address.toString(QUrl::FullyEncoded).toStdString(), WebSchemes::httpsOnly);
}

} // namespace

RemoteImages::RemoteImages(Limits limits, QObject* parent)
    : QObject(parent), limits_(limits), network_(new QNetworkAccessManager(this)) {
    decoders_.setMaxThreadCount(decodeThreads);
}

RemoteImages::~RemoteImages() {
    // Replies die with the access manager; none may report to a half-destroyed cache.
    for (Fetch& fetch : loading_) {
        if (fetch.reply != nullptr) {
            fetch.reply->disconnect(this);
            fetch.reply->abort();
        }
    }
    decoders_.waitForDone();
}

RemoteImages& RemoteImages::shared() {
    static RemoteImages* const instance = new RemoteImages();
    return *instance;
}

RemoteImages::Picture RemoteImages::cached(const QUrl& address) const { return images_.value(address); }

void RemoteImages::answerLater(QObject* receiver, Loaded done, Picture picture) {
    QPointer<QObject> guard(receiver);
    QMetaObject::invokeMethod(
        receiver,
        [guard, done = std::move(done), picture = std::move(picture)] {
            if (guard) {
                done(picture);
            }
        },
        Qt::QueuedConnection);
}

bool RemoteImages::join(const QUrl& address, QObject* receiver, Loaded& done) {
    if (Picture picture = images_.value(address)) {
        answerLater(receiver, std::move(done), std::move(picture));
        return true;
    }
    if (auto running = loading_.find(address); running != loading_.end()) {
        running->waiters.push_back(Waiter{receiver, std::move(done)});
        return true;
    }
    return false;
}

void RemoteImages::load(const QUrl& address, QObject* receiver, Loaded done) {
    if (!isFetchable(address)) {
        answerLater(receiver, std::move(done), nullptr);
        return;
    }
    if (join(address, receiver, done)) {
        return;
    }
    loading_[address].waiters.push_back(Waiter{receiver, std::move(done)});
    startFetch(address);
}

void RemoteImages::loadChosenFile(const QString& path, QObject* receiver, Loaded done) {
    const QUrl address = QUrl::fromLocalFile(path);
    if (join(address, receiver, done)) {
        return;
    }
    loading_[address].waiters.push_back(Waiter{receiver, std::move(done)});
    const qint64 largest = limits_.largestBody;
    decodeOnWorker(address, [path, largest] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > largest) {
            return QByteArray();
        }
        return file.read(largest);
    });
}

void RemoteImages::startFetch(const QUrl& address) {
    QNetworkRequest request(address);
    request.setTransferTimeout(static_cast<int>(limits_.transferTimeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits_.mostRedirects);
    QNetworkReply* reply = network_->get(request);
    reply->setReadBufferSize(readBuffer);
    loading_[address].reply = reply;

    // Every hop must be an address we would have fetched in the first place.
    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl& target) {
        if (isFetchable(target)) {
            emit reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits_.largestBody) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, address, reply] { receive(address, reply); });
    connect(reply, &QNetworkReply::finished, this, [this, address, reply] { fetched(address, reply); });
}

void RemoteImages::receive(const QUrl& address, QNetworkReply* reply) {
    Fetch& fetch = loading_[address];
    fetch.body += reply->read(limits_.largestBody + 1 - fetch.body.size());
    if (fetch.body.size() > limits_.largestBody) {
        fetch.body.clear();
        reply->abort();
    }
}

void RemoteImages::fetched(const QUrl& address, QNetworkReply* reply) {
    reply->deleteLater();
    Fetch& fetch = loading_[address];
    fetch.reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        finish(address, nullptr);
        return;
    }
    receive(address, reply);
    decodeOnWorker(address, [body = std::move(fetch.body)] { return body; });
}

void RemoteImages::decodeOnWorker(const QUrl& address, std::function<QByteArray()> bytes) {
    const DecodeBounds bounds = limits_.decode;
    decoders_.start([this, address, bytes = std::move(bytes), bounds] {
        Picture picture;
        const QByteArray body = bytes();
        if (!body.isEmpty()) {
            if (auto decoded = DecodedPicture::decode(PictureSource::bytes(body), bounds)) {
                picture = std::make_shared<const DecodedPicture>(std::move(*decoded));
            }
        }
        // The tables are only touched on the cache's own thread.
        QMetaObject::invokeMethod(
            this, [this, address, picture = std::move(picture)] { finish(address, picture); }, Qt::QueuedConnection);
    });
}

void RemoteImages::finish(const QUrl& address, Picture picture) {
    const Fetch fetch = loading_.take(address);
    if (picture) {
        images_.insert(address, picture);
        emit loaded(address);
    }
    for (const Waiter& waiter : fetch.waiters) {
        if (waiter.receiver) {
            waiter.done(picture);
        }
    }
}

} // namespace velmorin
