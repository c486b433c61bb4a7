/*
 * Fetches pictures over https or reads them from disk, decodes them on worker threads and keeps
 * the results in a cache ordered by use. A load first tries the cache, then an entry in loading_
 * for the same address, and otherwise starts its own. A web load runs through startFetch(),
 * fetchHop(), resolved(), request() and fetched(), going back to fetchHop() for a redirect and to
 * request() when a connection is refused. The entry stays in loading_ until finish() takes it out,
 * stores a decoded picture and answers the waiters.
 */
#include "clientkit/pictures/remote_images.hpp"

#include "clientkit/pictures/remote_image_addresses.hpp"
#include "protocol/records/web_address.hpp"

#include <QFile>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace velmorin {
namespace {

// Downloads hand us their bytes in pieces of at most this much, so a body is never buffered twice.
constexpr qint64 readBuffer = 256 * 1024;
// Decoding is heavy but rare; two at a time keep the machine responsive.
constexpr int decodeThreads = 2;

bool isFetchable(const QUrl& address) {
    return address.isValid() &&
           isWebAddress(address.toString(QUrl::FullyEncoded).toStdString(), WebSchemes::httpsOnly);
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Counts the pixels of each frame, not the size of the download: ten frames of 100 by 100 pixels
// at four bytes each come to 400,000 bytes.
qint64 decodedBytes(const DecodedPicture& picture) {
    qint64 bytes = 0;
    for (const QImage& frame : picture.frames()) {
        bytes += frame.sizeInBytes();
    }
    return bytes;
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
            // Disconnecting comes first because abort() emits finished(), which would otherwise
            // run fetched() and change loading_ in the middle of this loop.
            fetch.reply->disconnect(this);
            fetch.reply->abort();
        }
    }
    // Decoding jobs hold a plain pointer to this object, so it must outlive them.
    decoders_.waitForDone();
}

RemoteImages& RemoteImages::shared() {
    static RemoteImages* const instance = new RemoteImages();
    return *instance;
}

bool RemoteImages::allowsMemberPicture(const QUrl& address) const {
    return address.isValid() && address.scheme() == QStringLiteral("https") && !address.host().isEmpty() &&
           isOwnServer(address.host(), ownServer_);
}

RemoteImages::Picture RemoteImages::cached(const QUrl& address) const {
    const auto kept = images_.constFind(address);
    if (kept == images_.constEnd()) {
        return nullptr;
    }
    // Moving the list node leaves iterators valid, so the one stored in Kept::use still points at
    // this address.
    uses_.splice(uses_.begin(), uses_, kept->use);
    return kept->picture;
}

void RemoteImages::keep(const QUrl& address, Picture picture) {
    if (const auto earlier = images_.find(address); earlier != images_.end()) {
        keptBytes_ -= earlier->bytes;
        uses_.erase(earlier->use);
        images_.erase(earlier);
    }
    uses_.push_front(address);
    const qint64 bytes = decodedBytes(*picture);
    images_.insert(address, Kept{std::move(picture), bytes, uses_.begin()});
    keptBytes_ += bytes;
    // With a bound of 256 MiB, entering 100 beside 200 makes 300, so the back of the list goes.
    // The size test spares the entry just made at the front.
    while (keptBytes_ > limits_.cacheBytes && uses_.size() > 1) {
        const auto oldest = images_.find(uses_.back());
        keptBytes_ -= oldest->bytes;
        images_.erase(oldest);
        uses_.pop_back();
    }
}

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

// Moves from done only when it returns true, so after false the caller still holds a usable
// callback for the entry it makes.
bool RemoteImages::join(const QUrl& address, QObject* receiver, Loaded& done) {
    if (Picture picture = cached(address)) {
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
    // This entry gets no serial, hop or deadline; it is here so that later calls for the same file
    // join it.
    loading_[address].waiters.push_back(Waiter{receiver, std::move(done)});
    const qint64 largest = limits_.largestBody;
    decodeOnWorker(address, [path, largest] {
        // Runs on a worker. A file that can't be opened or is over the limit gives an empty array,
        // which decodeOnWorker() turns into a null picture.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > largest) {
            return QByteArray();
        }
        return file.read(largest);
    });
}

// The pointer leads into loading_, so use it only until that table next changes. Null means the
// fetch has ended, or a newer one has taken its address.
RemoteImages::Fetch* RemoteImages::current(const QUrl& address, quint64 serial) {
    const auto running = loading_.find(address);
    return running != loading_.end() && running->serial == serial ? &*running : nullptr;
}

void RemoteImages::startFetch(const QUrl& address) {
    const quint64 serial = ++nextSerial_;
    loading_[address].serial = serial;
    // However slowly the bytes come, and however many hops, the whole fetch ends by the deadline.
    QTimer::singleShot(limits_.wholeFetch, this, [this, address, serial] {
        Fetch* fetch = current(address, serial);
        if (fetch == nullptr || !fetch->hop.isValid()) {
            return; // already over, or decoding
        }
        if (fetch->reply != nullptr) {
            fetch->reply->abort(); // reports through fetched(), which fails the load
        } else {
            // No reply exists while a name is being looked up; the late answer then finds no fetch
            // with its serial and is dropped by resolved().
            finish(address, nullptr);
        }
    });
    fetchHop(address, address, 0);
}

void RemoteImages::fetchHop(const QUrl& address, const QUrl& hop, int redirects) {
    Fetch& fetch = loading_[address];
    fetch.hop = hop;
    fetch.redirects = redirects;
    fetch.untried.clear();
    fetch.body.clear();
    if (!isFetchable(hop)) {
        finish(address, nullptr);
        return;
    }
    // The fetch connects to an address checked here, never to whatever the name says a moment later.
    const QHostAddress literal(hop.host());
    if (!literal.isNull()) {
        QHostInfo info;
        info.setAddresses({literal});
        resolved(address, fetch.serial, info);
        return;
    }
    const quint64 serial = fetch.serial;
    QHostInfo::lookupHost(hop.host(), this, [this, address, serial](const QHostInfo& info) {
        resolved(address, serial, info);
    });
}

void RemoteImages::resolved(const QUrl& address, quint64 serial, const QHostInfo& info) {
    Fetch* fetch = current(address, serial);
    if (fetch == nullptr) {
        return;
    }
    const QList<QHostAddress> found = info.addresses();
    std::vector<QHostAddress> addresses(found.begin(), found.end());
    const bool own = isOwnServer(fetch->hop.host(), ownServer_);
    // One address that is not public refuses the whole name, even beside public ones, unless the
    // host is the member's own server. all_of is true for an empty list, hence the separate test.
    const bool allowed =
        !addresses.empty() && (own || std::all_of(addresses.begin(), addresses.end(), isPublicAddress));
    if (info.error() != QHostInfo::NoError || !allowed) {
        finish(address, nullptr);
        return;
    }
    // IPv4 first: a name such as localhost lists ::1 before a server that listens on IPv4 alone.
    std::stable_partition(addresses.begin(), addresses.end(), [](const QHostAddress& one) {
        return one.protocol() == QAbstractSocket::IPv4Protocol;
    });
    fetch->untried = std::move(addresses);
    request(address);
}

void RemoteImages::request(const QUrl& address) {
    Fetch& fetch = loading_[address];
    // Needs at least one entry in untried: resolved() refuses an empty list and fetched() looks
    // before coming back here.
    const QHostAddress to = fetch.untried.front();
    fetch.untried.erase(fetch.untried.begin());
    fetch.body.clear();

    QUrl connectTo = fetch.hop;
    connectTo.setHost(to.toString());
    QNetworkRequest request(connectTo);
    if (QHostAddress(fetch.hop.host()).isNull()) {
        // The certificate, the name sent in the handshake and the Host line still name the hop's host.
        request.setPeerVerifyName(fetch.hop.host());
        // port() is -1 when the URL names none, so a hop on port 8443 sends the host followed by
        // :8443 and one without a port sends the host alone.
        const int port = fetch.hop.port();
        const QString host = fetch.hop.host(QUrl::FullyEncoded);
        request.setRawHeader("Host", (port >= 0 ? host + ':' + QString::number(port) : host).toLatin1());
    }
    // HTTP/2 would name the host it connected to; every hop is ours to check, so none is followed here.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(limits_.transferTimeout.count()));
    QNetworkReply* reply = network_->get(request);
    reply->setReadBufferSize(readBuffer);
    fetch.reply = reply;

    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        // Refuses early on the declared length; a body with no length, or a false one, is caught
        // by the count in receive().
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
    // Asks for one byte past the limit to tell a body that is too large from one that just fits:
    // with a limit of 10 and 8 bytes held, it reads at most 3.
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
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    if (!statusAttribute.isValid() && reply->error() == QNetworkReply::ConnectionRefusedError &&
        !fetch.untried.empty()) {
        // Nothing listens at this address of the name: its next checked address may answer.
        request(address);
        return;
    }
    if (isRedirect(status) && reply->error() == QNetworkReply::NoError) {
        // A relative Location resolves against the named hop, not the numeric URL that was
        // requested.
        const QUrl target = fetch.hop.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        // The count starts at 0, so with a limit of 5 the fifth redirect is followed and the sixth
        // fails the load.
        if (fetch.redirects >= limits_.mostRedirects || !reply->hasRawHeader("Location")) {
            finish(address, nullptr);
            return;
        }
        // Every hop is checked as the first one was.
        fetchHop(address, target, fetch.redirects + 1);
        return;
    }
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        finish(address, nullptr);
        return;
    }
    // Picks up bytes still waiting in the reply. If they pass the limit the body is emptied, and
    // the decoding step then answers null.
    receive(address, reply);
    // Decoding has no deadline of its own; the fetch is over.
    fetch.hop = QUrl();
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
            this, [this, address, picture = std::move(picture)] { finish(address, picture); },
            Qt::QueuedConnection);
    });
}

void RemoteImages::finish(const QUrl& address, Picture picture) {
    // With the entry taken out first, a waiter that loads the same address again after a failure
    // starts afresh instead of joining a fetch that has ended.
    const Fetch fetch = loading_.take(address);
    if (fetch.reply != nullptr) {
        fetch.reply->disconnect(this);
        fetch.reply->abort();
        fetch.reply->deleteLater();
    }
    if (picture) {
        // The picture is entered before the signal, so a slot that calls cached() finds it.
        keep(address, picture);
        emit loaded(address);
    }
    for (const Waiter& waiter : fetch.waiters) {
        if (waiter.receiver) {
            waiter.done(picture);
        }
    }
}

} // namespace velmorin
