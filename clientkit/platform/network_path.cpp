/*
 * Maps Qt's network levels to the class's own and signals only real changes. A system path reads
 * the current level when it is made, and later Qt changes go through report(), the same entry that
 * feeds a manual path. Without an application object or a backend, system() returns an unavailable
 * path rather than null.
 */
#include "clientkit/platform/network_path.hpp"

#include "clientkit/logging/log.hpp"

#include <QCoreApplication>
#include <QNetworkInformation>

namespace velmorin {
namespace {

NetworkPath::Reachability fromQt(QNetworkInformation::Reachability reachability) {
    switch (reachability) {
    case QNetworkInformation::Reachability::Unknown:
        return NetworkPath::Reachability::unknown;
    case QNetworkInformation::Reachability::Disconnected:
        return NetworkPath::Reachability::disconnected;
    case QNetworkInformation::Reachability::Local:
        return NetworkPath::Reachability::local;
    case QNetworkInformation::Reachability::Site:
        return NetworkPath::Reachability::site;
    case QNetworkInformation::Reachability::Online:
        return NetworkPath::Reachability::online;
    }
    // Reached only by a value outside the named levels. With no default label above, the compiler
    // can warn when a level is left out.
    return NetworkPath::Reachability::unknown;
}

} // namespace

NetworkPath::NetworkPath(bool available, Reachability start) : available_(available), reachability_(start) {}

std::unique_ptr<NetworkPath> NetworkPath::system() {
    // The backends need an application object and, for most of them, a system service.
    if (QCoreApplication::instance() == nullptr || !QNetworkInformation::loadDefaultBackend() ||
        QNetworkInformation::instance() == nullptr) {
        Log::connection().info("network path: not available");
        return unavailable();
    }
    auto* information = QNetworkInformation::instance();
    // The constructor is private, so make_unique can't call it. Reading the level here means the
    // path starts from the present state and need not wait for a first change.
    std::unique_ptr<NetworkPath> path(new NetworkPath(true, fromQt(information->reachability())));
    // The path is also the connection's context object, so Qt drops the connection when the path
    // is destroyed and the raw pointer is not used after that.
    connect(information, &QNetworkInformation::reachabilityChanged, path.get(),
            [raw = path.get()](QNetworkInformation::Reachability reachability) {
                raw->report(fromQt(reachability));
            });
    return path;
}

std::unique_ptr<NetworkPath> NetworkPath::unavailable() {
    return std::unique_ptr<NetworkPath>(new NetworkPath(false, Reachability::unknown));
}

std::unique_ptr<NetworkPath> NetworkPath::manual(Reachability start) {
    return std::unique_ptr<NetworkPath>(new NetworkPath(true, start));
}

bool NetworkPath::isSatisfied() const {
    switch (reachability_) {
    case Reachability::unknown:
    case Reachability::disconnected:
        // Unknown counts as no network, so an unavailable path is not satisfied unless a report
        // raises its level.
        return false;
    // A server on the same network can be reached without the internet.
    case Reachability::local:
    case Reachability::site:
    case Reachability::online:
        return true;
    }
    return false;
}

std::string_view NetworkPath::word(Reachability reachability) {
    switch (reachability) {
    case Reachability::unknown:
        return "unknown";
    case Reachability::disconnected:
        return "disconnected";
    case Reachability::local:
        return "local";
    case Reachability::site:
        return "site";
    case Reachability::online:
        return "online";
    }
    return "unknown";
}

void NetworkPath::report(Reachability reachability) {
    if (reachability == reachability_) {
        return;
    }
    // Stored before the signal, so a directly connected slot that calls isSatisfied() sees the new
    // level. A step from site to online also emits, although isSatisfied() is true before and
    // after.
    reachability_ = reachability;
    emit updated(reachability);
}

} // namespace velmorin
