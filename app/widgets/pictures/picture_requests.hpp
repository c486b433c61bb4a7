#pragma once
// The pictures one view asks the shared cache for: a cached picture at once, otherwise one load per
// address, with a signal when it arrives. A list delegate keeps one of these for all its rows, so
// painting a row never starts a second load of an address, and repaints when a picture arrives.
#include "clientkit/pictures/remote_images.hpp"
#include "protocol/keeping/kept.hpp"

#include <QHash>
#include <QObject>
#include <QUrl>

namespace velmorin {

class PictureRequests : public QObject {
    Q_OBJECT

public:
    explicit PictureRequests(RemoteImages& cache, QObject* parent = nullptr);

    // The picture at the address when the cache has it; otherwise null, and the first ask for the
    // address starts its load.
    RemoteImages::Picture picture(const QUrl& address);
    // Lets the next ask for a failed address try again.
    void forgetFailures() { asked_.clear(); }

signals:
    // A picture this view asked for is in the cache now.
    void arrived(const QUrl& address);

private:
    struct AddressHash {
        std::size_t operator()(const QUrl& address) const { return qHash(address); }
    };

    RemoteImages& cache_;
    // The addresses are the other side's (a member's icon, changed as often as they like): the newest
    // are kept, and one let go is only asked of the cache again.
    Keeping::KeptSet<QUrl, AddressHash> asked_;
};

} // namespace velmorin
