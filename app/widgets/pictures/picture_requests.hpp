#pragma once
// The pictures one view asks the shared cache for: a cached picture at once, otherwise one load per
// address, with a signal when it arrives. A list delegate keeps one of these for all its rows, so
// painting a row never starts a second load of an address, and repaints when a picture arrives.
#include "clientkit/pictures/remote_images.hpp"

#include <QObject>
#include <QSet>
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
    RemoteImages& cache_;
    QSet<QUrl> asked_;
};

} // namespace velmorin
